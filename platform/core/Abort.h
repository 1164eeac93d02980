#pragma once
// The silent abort: raised to stop the current operation without a message of its
// own (a warning with its abort flag set, a refused post). Every layer lets it
// through; the window layer's event guard swallows it and the window goes on.

#include <exception>

namespace ctb {

class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "operation aborted"; }
};

}  // namespace ctb
