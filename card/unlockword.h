#pragma once

#include <QString>

// The word that unlocks the locked card. The program holds only a salted
// Argon2id hash of it, made when the program was built.
class TUnlockWord {
public:
    TUnlockWord();

    // Whether text, as UTF-8, is the word: the same bytes in the same order.
    bool Matches(const QString& text) const;
};

extern const TUnlockWord UnlockWord;
