// Build-time helper of the locked card: reads the unlock word from a file and
// writes a header that holds only a random salt and the word's Argon2id hash.
//
// Usage: unlockwordhash WORD-FILE SALT-FILE HEADER
//
// The salt is drawn once for each word and kept in SALT-FILE, with the hash it
// gives, so that building the same card again gives the same program: where
// SALT-FILE holds a salt whose hash is this word's, that salt is taken again;
// otherwise (no file yet, or another word) a new salt is drawn and SALT-FILE
// written, whole or not at all. SALT-FILE holds nothing the program does not:
// the salt and the hash, in hexadecimal, each on a line of its own.
//
// The word file holds the word's UTF-8 bytes and nothing else. The word is hashed
// in Unicode's composed form (NFC), as the card checks what is typed, so that
// a word written decomposed (И and a combining breve for Й) opens with what a
// keyboard sends.

#include <sodium.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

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

// Reads count bytes written as hexadecimal on the next line of in.
bool readHexLine(std::ifstream& in, unsigned char* bytes, size_t count)
{
    std::string line;
    if (!std::getline(in, line) || line.size() != 2 * count)
        return false;
    size_t written = 0;
    return sodium_hex2bin(bytes, count, line.data(), line.size(), nullptr, &written, nullptr) == 0 && written == count;
}

bool writeHexLine(std::FILE* out, const unsigned char* bytes, size_t count)
{
    std::string hex(2 * count + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, count);
    hex.back() = '\n';
    return std::fwrite(hex.data(), 1, hex.size(), out) == hex.size();
}

// Writes the salt and its hash to path through a file beside it, renamed
// over it only once complete.
bool keepSalt(const char* path, const unsigned char* salt, size_t saltBytes, const unsigned char* hash, size_t hashBytes)
{
    const std::string partial = std::string(path) + ".partial";
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    if (!out)
        return false;
    bool written = writeHexLine(out, salt, saltBytes) && writeHexLine(out, hash, hashBytes);
    written = std::fclose(out) == 0 && written;
    std::error_code error;
    if (written)
        std::filesystem::rename(partial, path, error);
    if (!written || error) {
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}
void wipe(QByteArray& bytes) { sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size())); }

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4 || sodium_init() < 0) {
        std::fprintf(stderr, "usage: unlockwordhash WORD-FILE SALT-FILE HEADER\n");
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

    const auto hashWith = [&composed](unsigned char* hash, const unsigned char* salt) {
        return crypto_pwhash(hash, kHashBytes, composed.constData(), static_cast<size_t>(composed.size()), salt, kOpsLimit, kMemLimit,
                             crypto_pwhash_ALG_ARGON2ID13)
            == 0;
    };
    unsigned char salt[crypto_pwhash_SALTBYTES];
    unsigned char hash[kHashBytes];
    unsigned char kept[kHashBytes];
    std::ifstream saltFile(argv[2], std::ios::binary);
    const bool reused = saltFile.is_open() && readHexLine(saltFile, salt, sizeof salt) && readHexLine(saltFile, kept, sizeof kept)
        && hashWith(hash, salt) && sodium_memcmp(hash, kept, sizeof hash) == 0;
    saltFile.close();
    bool failed = false;
    if (!reused) {
        randombytes_buf(salt, sizeof salt);
        failed = !hashWith(hash, salt);
    }
    wipe(composed);
    if (failed) {
        std::fprintf(stderr, "unlockwordhash: out of memory\n");
        return 1;
    }
    if (!reused && !keepSalt(argv[2], salt, sizeof salt, hash, sizeof hash)) {
        std::fprintf(stderr, "unlockwordhash: cannot write %s\n", argv[2]);
        return 1;
    }

    std::FILE* out = std::fopen(argv[3], "w");
    if (!out) {
        std::fprintf(stderr, "unlockwordhash: cannot write %s\n", argv[3]);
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
