/*
 * Builds all count controls of type T in the constructor, naming each "NAME(i)" and passing the
 * same extra arguments to every constructor.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace talvern {

// A control array: elements named "NAME(i)", indexed from 0.
template <class T>
class ControlArray {
public:
    template <class... Args>
    ControlArray(const std::string& name, std::size_t count, const Args&... args) {
        for (std::size_t i = 0; i < count; ++i)
            items_.push_back(std::make_unique<T>(name + "(" + std::to_string(i) + ")", args...));
    }
    // at() throws std::out_of_range for an index past the end.
    T& operator[](std::size_t i) { return *items_.at(i); }
    const T& operator[](std::size_t i) const { return *items_.at(i); }
    std::size_t size() const { return items_.size(); }

private:
    // unique_ptr keeps each noncopyable control at one address however the vector stores its
    // pointers.
    std::vector<std::unique_ptr<T>> items_;
};

}  // namespace talvern
