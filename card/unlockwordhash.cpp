// Build-time helper of the locked card: reads the unlock word from a file and
// writes a header that holds only a random salt and the word's Argon2id hash.
//
// Usage: unlockwordhash WORD-FILE HEADER
//
// The file holds the word's UTF-8 bytes and nothing else. The word is hashed
// in Unicode's composed form (NFC), as the card checks what is typed, so that
// a word written decomposed (И and a combining breve for Й) opens with what a
// keyboard sends.

#include <sodium.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// One of OWASP's equally strong minimum settings for Argon2id (7 MiB,
// 5 passes). Of those it checks fastest here, as it maps the least memory
// on each check: about 14 ms against 29 ms for 19 MiB and 2 passes.
constexpr unsigned long long kOpsLimit = 5;
constexpr size_t kMemLimit = 7u * 1024u * 1024u;
constexpr size_t kHashBytes = 32;

void writeBytes(std::FILE* out, const char* name, const unsigned char* bytes, size_t count)
{
    std::fprintf(out, "inline constexpr unsigned char %s[%zu] = {", name, count);
    for (size_t i = 0; i < count; ++i)
        std::fprintf(out, "%s%s0x%02x", i ? "," : "", i % 12 ? " " : "\n    ", bytes[i]);
    std::fprintf(out, "\n};\n");
}

void wipe(std::string& bytes) { sodium_memzero(bytes.data(), bytes.size()); }
void wipe(QByteArray& bytes) { sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size())); }

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3 || sodium_init() < 0) {
        std::fprintf(stderr, "usage: unlockwordhash WORD-FILE HEADER\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string word((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || (!in.eof() && in.fail())) {
        std::fprintf(stderr, "unlockwordhash: cannot read %s\n", argv[1]);
        return 1;
    }
    // Text that does not survive the way there and back is not UTF-8: the
    // card could never be opened with it.
    QString text = QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
    QByteArray again = text.toUtf8();
    const bool utf8 = again.size() == static_cast<qsizetype>(word.size())
        && std::equal(word.begin(), word.end(), again.constData());
    wipe(word);
    wipe(again);
    if (!utf8) {
        std::fprintf(stderr, "unlockwordhash: %s is not UTF-8 text\n", argv[1]);
        return 1;
    }
    QByteArray composed = text.normalized(QString::NormalizationForm_C).toUtf8();
    text.fill(QChar(u'\0'));

    unsigned char salt[crypto_pwhash_SALTBYTES];
    unsigned char hash[kHashBytes];
    randombytes_buf(salt, sizeof salt);
    const int failed = crypto_pwhash(hash, sizeof hash, composed.constData(), static_cast<size_t>(composed.size()), salt, kOpsLimit,
                                     kMemLimit, crypto_pwhash_ALG_ARGON2ID13);
    wipe(composed);
    if (failed) {
        std::fprintf(stderr, "unlockwordhash: out of memory\n");
        return 1;
    }

    std::FILE* out = std::fopen(argv[2], "w");
    if (!out) {
        std::fprintf(stderr, "unlockwordhash: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out, "// Made by unlockwordhash when the program was built. Do not edit.\n#pragma once\n\n#include <cstddef>\n\nnamespace UnlockWordHash {\n");
    std::fprintf(out, "inline constexpr unsigned long long kOpsLimit = %llu;\n", kOpsLimit);
    std::fprintf(out, "inline constexpr std::size_t kMemLimit = %zu;\n", kMemLimit);
    std::fprintf(out, "inline constexpr int kAlgorithm = %d; // Argon2id 1.3\n", crypto_pwhash_ALG_ARGON2ID13);
    writeBytes(out, "kSalt", salt, sizeof salt);
    writeBytes(out, "kHash", hash, sizeof hash);
    std::fprintf(out, "} // namespace UnlockWordHash\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
