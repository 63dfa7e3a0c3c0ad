#pragma once
// Small helpers of the window tests.
#include <string>
#include <vector>

#include "platform/hooks.h"

// Sets a check box or radio button without running its click handler, to
// arrange a window state without the cascades of other features.
template <class Box>
void SetQuietly(Box& box, bool checked) {
    auto handler = box.OnClick;
    box.OnClick = nullptr;
    box.SetChecked(checked);
    box.OnClick = handler;
}

// The texts of the message boxes shown so far.
inline std::vector<std::string> MessageTexts(const HeadlessScript& script) {
    std::vector<std::string> texts;
    for (const auto& b : script.log) texts.push_back(b.text);
    return texts;
}
