#pragma once

#include <stdexcept>

// A picture stream cannot be decoded. The message is meant for the user.
class EInvalidGraphic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
