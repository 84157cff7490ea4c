/*
 * Hashes typed text with the salt, cost and algorithm from the generated header and compares the
 * result with the stored hash. The global object's constructor starts libsodium; an exception
 * there, during static initialisation, ends the program. Typed bytes and derived hash both sit in
 * wiping buffers.
 */
#include "unlockword.h"

#include "unlockwordhash.h"

#include <QByteArray>

#include <new>
#include <stdexcept>

#include <sodium.h>

namespace {

// A byte buffer that is wiped when it goes, on every path.
class WipedBytes {
public:
    // Needs the sole reference: on a shared QByteArray, data() detaches and the wipe reaches only
    // the copy.
    explicit WipedBytes(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
    }
    ~WipedBytes() { sodium_memzero(m_bytes.data(), static_cast<size_t>(m_bytes.size())); }
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;

    unsigned char* data() { return reinterpret_cast<unsigned char*>(m_bytes.data()); }
    size_t size() const { return static_cast<size_t>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

} // namespace

const TUnlockWord UnlockWord;

TUnlockWord::TUnlockWord()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

bool TUnlockWord::Matches(const QString& text) const
{
    // What a keyboard sends is composed (NFC); the word was hashed so too.
    WipedBytes candidate(text.normalized(QString::NormalizationForm_C).toUtf8());
    WipedBytes derived(QByteArray(sizeof UnlockWordHash::kHash, '\0'));
    if (crypto_pwhash(derived.data(), derived.size(), reinterpret_cast<const char*>(candidate.data()), candidate.size(),
                      UnlockWordHash::kSalt, UnlockWordHash::kOpsLimit, UnlockWordHash::kMemLimit, UnlockWordHash::kAlgorithm) != 0)
        throw std::bad_alloc();
    // Takes the same time wherever the hashes first differ.
    return sodium_memcmp(derived.data(), UnlockWordHash::kHash, derived.size()) == 0;
}
