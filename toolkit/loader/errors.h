#pragma once

#include <stdexcept>

// The errors the toolkit raises. Each carries a message meant for the user.
// A picture that cannot be decoded raises the picture pipeline's
// EInvalidGraphic (einvalidgraphic.h).

// A window description or another stored resource is missing.
class EResNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A window description names something that does not exist or cannot be applied.
class EReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
