#pragma once
// What routines keep between calls (caches, switches that tests set), one
// object of each type per State, so that two programs in one process share
// none of it. A routine declares its own type where it is used and asks for
// it by type; the object is made empty on first use.
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

class KeptObjects {
public:
    KeptObjects() = default;
    // A copy of the state keeps nothing of the original's.
    KeptObjects(const KeptObjects&) {}
    KeptObjects& operator=(const KeptObjects& other) {
        if (this != &other) {
            const std::lock_guard<std::mutex> lock(mutex_);
            objects_.clear();
        }
        return *this;
    }

    // The object of type T, made on first use; it lives as long as the state.
    template <class T> T& Of() {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::shared_ptr<void>& slot = objects_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
};
