#pragma once
#include <cstddef>
#include <vector>

template <class T> using Grid2 = std::vector<std::vector<T>>;
template <class T> using Grid3 = std::vector<std::vector<std::vector<T>>>;

// Dynamic-array resizing: elements that both sizes share keep their values,
// new elements are zero.
template <class T> void SetLength(std::vector<T>& a, std::size_t n) { a.resize(n); }

template <class T> void SetLength(Grid2<T>& a, std::size_t n1, std::size_t n2) {
    a.resize(n1);
    for (auto& row : a) row.resize(n2);
}

template <class T> void SetLength(Grid3<T>& a, std::size_t n1, std::size_t n2, std::size_t n3) {
    a.resize(n1);
    for (auto& g : a) SetLength(g, n2, n3);
}
