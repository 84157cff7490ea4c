// The filter across for AVX2: two input rows at once, one in each 128-bit
// lane, sharing their positions and weights; otherwise the same arithmetic as
// the SSE2 loop in planeresampler.cpp. Built with -mavx2 and run only where
// the processor has AVX2; nothing here but the entry point has external
// linkage, so no function built for AVX2 can stand in for another build.

#include <immintrin.h>

#include <cstdint>

int FilterAcrossTwoRowsAvx2(float* const out[2], const std::uint8_t* const in[2], const int* first, int count, const std::int16_t* weights)
{
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        // Outputs j and j + 1 of both rows: four samples each, widened to 16 bits.
        const auto pair = [&](int j) {
            const auto samples = [&](const std::uint8_t* row, int at) {
                return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + at)));
            };
            const __m128i low = _mm_unpacklo_epi64(samples(in[0], first[j]), samples(in[0], first[j + 1]));
            const __m128i high = _mm_unpacklo_epi64(samples(in[1], first[j]), samples(in[1], first[j + 1]));
            return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        };
        const auto* w = reinterpret_cast<const __m128i*>(weights + std::size_t(x) * 4);
        const __m256i ab = _mm256_madd_epi16(pair(x), _mm256_broadcastsi128_si256(_mm_loadu_si128(w)));
        const __m256i cd = _mm256_madd_epi16(pair(x + 2), _mm256_broadcastsi128_si256(_mm_loadu_si128(w + 1)));
        const __m256 pairsAb = _mm256_castsi256_ps(ab), pairsCd = _mm256_castsi256_ps(cd);
        const __m256i low = _mm256_castps_si256(_mm256_shuffle_ps(pairsAb, pairsCd, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256i high = _mm256_castps_si256(_mm256_shuffle_ps(pairsAb, pairsCd, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m256 sums = _mm256_cvtepi32_ps(_mm256_add_epi32(low, high));
        _mm_storeu_ps(out[0] + x, _mm256_castps256_ps128(sums));
        _mm_storeu_ps(out[1] + x, _mm256_extractf128_ps(sums, 1));
    }
    return x;
}
