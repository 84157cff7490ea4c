#pragma once

#include <QString>

// The word that unlocks the locked card. The program holds only a salted
// Argon2id hash of it, made when the program was built.
class TUnlockWord {
public:
    TUnlockWord();

    // Whether text is the word: the same characters in the same order, once
    // both are in Unicode's composed form (NFC). Nothing else is changed: no
    // case folding, no trimming.
    bool Matches(const QString& text) const;
};

extern const TUnlockWord UnlockWord;
