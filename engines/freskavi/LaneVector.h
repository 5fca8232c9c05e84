#pragma once

// Internal to the wind engine's renderer: the vectors the lane steps compute
// with. A lane set is eight voices of one wind side by side; F holds one
// float per lane, I one int32 per lane, and D one double for half of the
// lanes (lowHalf and highHalf split an F into two of them, toFloat joins
// them again).
//
// The same operations come in two builds of this header. Built for SSE2 (the
// engine's own translation units) an F is two 128-bit registers, whose two
// independent chains the processor works on side by side; built with AVX2
// (ModuleRenderAvx2.cpp, compiled with -mavx2 and without FMA contraction)
// it is one 256-bit register. Each operation is the same IEEE operation in
// every lane in both builds, so both give the same bits; which lanes of a D
// are which differs between the builds, and only the loads, stores and
// conversions here know it.
//
// Everything the lane steps compile lives in an inline namespace named after
// the build, so the two builds of an inline function never meet at link time
// (a copy built for AVX2 must never serve the SSE2 path).

#include <cstdint>

#if defined(__AVX2__)
#include <immintrin.h>
#define KARVELIN_LANE_ISA avx2
#else
#include <emmintrin.h>
#define KARVELIN_LANE_ISA sse2
#endif

#define KARVELIN_ALWAYS_INLINE [[gnu::always_inline]] inline

namespace vorl::freskavi
{
inline namespace KARVELIN_LANE_ISA
{
namespace vec
{

constexpr int kWidth = 8; // lanes of an F or an I
constexpr int kAlign = 32;

#if defined(__AVX2__)

struct F
{
    __m256 v;
};
struct D
{
    __m256d v;
};
struct I
{
    __m256i v;
};

// clang-format off
KARVELIN_ALWAYS_INLINE F add(F a, F b) noexcept { return {_mm256_add_ps(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE F sub(F a, F b) noexcept { return {_mm256_sub_ps(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE F mul(F a, F b) noexcept { return {_mm256_mul_ps(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE F div(F a, F b) noexcept { return {_mm256_div_ps(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE F vmin(F a, F b) noexcept { return {_mm256_min_ps(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE F vmax(F a, F b) noexcept { return {_mm256_max_ps(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE F band(F a, F b) noexcept { return {_mm256_and_ps(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE F bor(F a, F b) noexcept { return {_mm256_or_ps(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE F bandnot(F a, F b) noexcept { return {_mm256_andnot_ps(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE F lt(F a, F b) noexcept { return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OS)}; }
KARVELIN_ALWAYS_INLINE F le(F a, F b) noexcept { return {_mm256_cmp_ps(a.v, b.v, _CMP_LE_OS)}; }
KARVELIN_ALWAYS_INLINE F gt(F a, F b) noexcept { return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OS)}; }
KARVELIN_ALWAYS_INLINE F ge(F a, F b) noexcept { return {_mm256_cmp_ps(a.v, b.v, _CMP_GE_OS)}; }
KARVELIN_ALWAYS_INLINE F eq(F a, F b) noexcept { return {_mm256_cmp_ps(a.v, b.v, _CMP_EQ_OQ)}; }
KARVELIN_ALWAYS_INLINE F splatF(float x) noexcept { return {_mm256_set1_ps(x)}; }
KARVELIN_ALWAYS_INLINE F zeroF() noexcept { return {_mm256_setzero_ps()}; }
KARVELIN_ALWAYS_INLINE F loadF(const float* p) noexcept { return {_mm256_load_ps(p)}; }
KARVELIN_ALWAYS_INLINE void storeF(float* p, F x) noexcept { _mm256_store_ps(p, x.v); }
KARVELIN_ALWAYS_INLINE int maskF(F x) noexcept { return _mm256_movemask_ps(x.v); }
// Eight values held apart (not a row in memory just written one at a time,
// which a vector load would wait for).
KARVELIN_ALWAYS_INLINE F setF(float a, float b, float c, float d, float e, float f, float g, float h) noexcept
{ return {_mm256_setr_ps(a, b, c, d, e, f, g, h)}; }

KARVELIN_ALWAYS_INLINE D add(D a, D b) noexcept { return {_mm256_add_pd(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE D sub(D a, D b) noexcept { return {_mm256_sub_pd(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE D mul(D a, D b) noexcept { return {_mm256_mul_pd(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE D div(D a, D b) noexcept { return {_mm256_div_pd(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE D vmin(D a, D b) noexcept { return {_mm256_min_pd(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE D band(D a, D b) noexcept { return {_mm256_and_pd(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE D bor(D a, D b) noexcept { return {_mm256_or_pd(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE D bandnot(D a, D b) noexcept { return {_mm256_andnot_pd(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE D lt(D a, D b) noexcept { return {_mm256_cmp_pd(a.v, b.v, _CMP_LT_OS)}; }
KARVELIN_ALWAYS_INLINE D gt(D a, D b) noexcept { return {_mm256_cmp_pd(a.v, b.v, _CMP_GT_OS)}; }
KARVELIN_ALWAYS_INLINE D ge(D a, D b) noexcept { return {_mm256_cmp_pd(a.v, b.v, _CMP_GE_OS)}; }
KARVELIN_ALWAYS_INLINE D splatD(double x) noexcept { return {_mm256_set1_pd(x)}; }
KARVELIN_ALWAYS_INLINE D zeroD() noexcept { return {_mm256_setzero_pd()}; }
KARVELIN_ALWAYS_INLINE D allD() noexcept { return {_mm256_castsi256_pd(_mm256_set1_epi32(-1))}; }
KARVELIN_ALWAYS_INLINE int maskD(D x) noexcept { return _mm256_movemask_pd(x.v); }
KARVELIN_ALWAYS_INLINE D absolute(D x) noexcept
{ return {_mm256_and_pd(x.v, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffll)))}; }
// x truncated toward zero through int32 (x within the int32 range).
KARVELIN_ALWAYS_INLINE D truncated(D x) noexcept { return {_mm256_cvtepi32_pd(_mm256_cvttpd_epi32(x.v))}; }

KARVELIN_ALWAYS_INLINE I splatI(std::int32_t x) noexcept { return {_mm256_set1_epi32(x)}; }
KARVELIN_ALWAYS_INLINE I setI(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e,
                              std::int32_t f, std::int32_t g, std::int32_t h) noexcept
{ return {_mm256_setr_epi32(a, b, c, d, e, f, g, h)}; }
KARVELIN_ALWAYS_INLINE I zeroI() noexcept { return {_mm256_setzero_si256()}; }
KARVELIN_ALWAYS_INLINE I eq(I a, I b) noexcept { return {_mm256_cmpeq_epi32(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE I gt(I a, I b) noexcept { return {_mm256_cmpgt_epi32(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE I add(I a, I b) noexcept { return {_mm256_add_epi32(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE I sub(I a, I b) noexcept { return {_mm256_sub_epi32(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE I band(I a, I b) noexcept { return {_mm256_and_si256(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE I bor(I a, I b) noexcept { return {_mm256_or_si256(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE I bandnot(I a, I b) noexcept { return {_mm256_andnot_si256(a.v, b.v)}; }
KARVELIN_ALWAYS_INLINE I loadI(const std::int32_t* p) noexcept
{ return {_mm256_load_si256(reinterpret_cast<const __m256i*>(p))}; }
KARVELIN_ALWAYS_INLINE void storeI(std::int32_t* p, I x) noexcept
{ _mm256_store_si256(reinterpret_cast<__m256i*>(p), x.v); }
KARVELIN_ALWAYS_INLINE F asF(I x) noexcept { return {_mm256_castsi256_ps(x.v)}; }
KARVELIN_ALWAYS_INLINE I asI(F x) noexcept { return {_mm256_castps_si256(x.v)}; }
KARVELIN_ALWAYS_INLINE F toFloat(I x) noexcept { return {_mm256_cvtepi32_ps(x.v)}; }
KARVELIN_ALWAYS_INLINE I truncated(F x) noexcept { return {_mm256_cvttps_epi32(x.v)}; }

// Lanes 0..3 and 4..7 in double precision, and back.
KARVELIN_ALWAYS_INLINE D lowHalf(F x) noexcept { return {_mm256_cvtps_pd(_mm256_castps256_ps128(x.v))}; }
KARVELIN_ALWAYS_INLINE D highHalf(F x) noexcept { return {_mm256_cvtps_pd(_mm256_extractf128_ps(x.v, 1))}; }
KARVELIN_ALWAYS_INLINE F toFloat(D lo, D hi) noexcept
{ return {_mm256_set_m128(_mm256_cvtpd_ps(hi.v), _mm256_cvtpd_ps(lo.v))}; }
// The doubles of the lanes lowHalf and highHalf hold, from an array by lane.
KARVELIN_ALWAYS_INLINE D loadLow(const double* p) noexcept { return {_mm256_load_pd(p)}; }
KARVELIN_ALWAYS_INLINE D loadHigh(const double* p) noexcept { return {_mm256_load_pd(p + 4)}; }
KARVELIN_ALWAYS_INLINE void storeLow(double* p, D x) noexcept { _mm256_store_pd(p, x.v); }
KARVELIN_ALWAYS_INLINE void storeHigh(double* p, D x) noexcept { _mm256_store_pd(p + 4, x.v); }
// A D's four doubles in an order of the build's own, for work done on each.
KARVELIN_ALWAYS_INLINE D loadD(const double* p) noexcept { return {_mm256_load_pd(p)}; }
KARVELIN_ALWAYS_INLINE void storeD(double* p, D x) noexcept { _mm256_store_pd(p, x.v); }
// clang-format on

#else

// Two quads of four lanes: every operation on both.
struct F
{
    __m128 v[2];
};
struct D // lanes 0, 1 and 4, 5 (lowHalf) or 2, 3 and 6, 7 (highHalf)
{
    __m128d v[2];
};
struct I
{
    __m128i v[2];
};

#define KARVELIN_LANE_OP(Result, name, Arg, op)                                                              \
    KARVELIN_ALWAYS_INLINE Result name(Arg a, Arg b) noexcept                                                \
    {                                                                                                        \
        return {{op(a.v[0], b.v[0]), op(a.v[1], b.v[1])}};                                                   \
    }

KARVELIN_LANE_OP(F, add, F, _mm_add_ps)
KARVELIN_LANE_OP(F, sub, F, _mm_sub_ps)
KARVELIN_LANE_OP(F, mul, F, _mm_mul_ps)
KARVELIN_LANE_OP(F, div, F, _mm_div_ps)
KARVELIN_LANE_OP(F, vmin, F, _mm_min_ps)
KARVELIN_LANE_OP(F, vmax, F, _mm_max_ps)
KARVELIN_LANE_OP(F, band, F, _mm_and_ps)
KARVELIN_LANE_OP(F, bor, F, _mm_or_ps)
KARVELIN_LANE_OP(F, bandnot, F, _mm_andnot_ps)
KARVELIN_LANE_OP(F, lt, F, _mm_cmplt_ps)
KARVELIN_LANE_OP(F, le, F, _mm_cmple_ps)
KARVELIN_LANE_OP(F, gt, F, _mm_cmpgt_ps)
KARVELIN_LANE_OP(F, ge, F, _mm_cmpge_ps)
KARVELIN_LANE_OP(F, eq, F, _mm_cmpeq_ps)

KARVELIN_LANE_OP(D, add, D, _mm_add_pd)
KARVELIN_LANE_OP(D, sub, D, _mm_sub_pd)
KARVELIN_LANE_OP(D, mul, D, _mm_mul_pd)
KARVELIN_LANE_OP(D, div, D, _mm_div_pd)
KARVELIN_LANE_OP(D, vmin, D, _mm_min_pd)
KARVELIN_LANE_OP(D, band, D, _mm_and_pd)
KARVELIN_LANE_OP(D, bor, D, _mm_or_pd)
KARVELIN_LANE_OP(D, bandnot, D, _mm_andnot_pd)
KARVELIN_LANE_OP(D, lt, D, _mm_cmplt_pd)
KARVELIN_LANE_OP(D, gt, D, _mm_cmpgt_pd)
KARVELIN_LANE_OP(D, ge, D, _mm_cmpge_pd)

KARVELIN_LANE_OP(I, eq, I, _mm_cmpeq_epi32)
KARVELIN_LANE_OP(I, gt, I, _mm_cmpgt_epi32)
KARVELIN_LANE_OP(I, add, I, _mm_add_epi32)
KARVELIN_LANE_OP(I, sub, I, _mm_sub_epi32)
KARVELIN_LANE_OP(I, band, I, _mm_and_si128)
KARVELIN_LANE_OP(I, bor, I, _mm_or_si128)
KARVELIN_LANE_OP(I, bandnot, I, _mm_andnot_si128)

#undef KARVELIN_LANE_OP

// clang-format off
KARVELIN_ALWAYS_INLINE F splatF(float x) noexcept { return {{_mm_set1_ps(x), _mm_set1_ps(x)}}; }
KARVELIN_ALWAYS_INLINE F zeroF() noexcept { return {{_mm_setzero_ps(), _mm_setzero_ps()}}; }
KARVELIN_ALWAYS_INLINE F loadF(const float* p) noexcept { return {{_mm_load_ps(p), _mm_load_ps(p + 4)}}; }
KARVELIN_ALWAYS_INLINE void storeF(float* p, F x) noexcept { _mm_store_ps(p, x.v[0]); _mm_store_ps(p + 4, x.v[1]); }
KARVELIN_ALWAYS_INLINE int maskF(F x) noexcept { return _mm_movemask_ps(x.v[0]) | (_mm_movemask_ps(x.v[1]) << 4); }
KARVELIN_ALWAYS_INLINE F setF(float a, float b, float c, float d, float e, float f, float g, float h) noexcept
{ return {{_mm_setr_ps(a, b, c, d), _mm_setr_ps(e, f, g, h)}}; }

KARVELIN_ALWAYS_INLINE D splatD(double x) noexcept { return {{_mm_set1_pd(x), _mm_set1_pd(x)}}; }
KARVELIN_ALWAYS_INLINE D zeroD() noexcept { return {{_mm_setzero_pd(), _mm_setzero_pd()}}; }
KARVELIN_ALWAYS_INLINE D allD() noexcept
{ return {{_mm_castsi128_pd(_mm_set1_epi32(-1)), _mm_castsi128_pd(_mm_set1_epi32(-1))}}; }
KARVELIN_ALWAYS_INLINE int maskD(D x) noexcept { return _mm_movemask_pd(x.v[0]) | (_mm_movemask_pd(x.v[1]) << 2); }
KARVELIN_ALWAYS_INLINE D absolute(D x) noexcept
{
    const __m128d bits = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffll));
    return {{_mm_and_pd(x.v[0], bits), _mm_and_pd(x.v[1], bits)}};
}
KARVELIN_ALWAYS_INLINE D truncated(D x) noexcept
{
    return {{_mm_cvtepi32_pd(_mm_cvttpd_epi32(x.v[0])), _mm_cvtepi32_pd(_mm_cvttpd_epi32(x.v[1]))}};
}

KARVELIN_ALWAYS_INLINE I splatI(std::int32_t x) noexcept { return {{_mm_set1_epi32(x), _mm_set1_epi32(x)}}; }
KARVELIN_ALWAYS_INLINE I setI(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e,
                              std::int32_t f, std::int32_t g, std::int32_t h) noexcept
{ return {{_mm_setr_epi32(a, b, c, d), _mm_setr_epi32(e, f, g, h)}}; }
KARVELIN_ALWAYS_INLINE I zeroI() noexcept { return {{_mm_setzero_si128(), _mm_setzero_si128()}}; }
KARVELIN_ALWAYS_INLINE I loadI(const std::int32_t* p) noexcept
{
    return {{_mm_load_si128(reinterpret_cast<const __m128i*>(p)),
             _mm_load_si128(reinterpret_cast<const __m128i*>(p + 4))}};
}
KARVELIN_ALWAYS_INLINE void storeI(std::int32_t* p, I x) noexcept
{
    _mm_store_si128(reinterpret_cast<__m128i*>(p), x.v[0]);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + 4), x.v[1]);
}
KARVELIN_ALWAYS_INLINE F asF(I x) noexcept { return {{_mm_castsi128_ps(x.v[0]), _mm_castsi128_ps(x.v[1])}}; }
KARVELIN_ALWAYS_INLINE I asI(F x) noexcept { return {{_mm_castps_si128(x.v[0]), _mm_castps_si128(x.v[1])}}; }
KARVELIN_ALWAYS_INLINE F toFloat(I x) noexcept { return {{_mm_cvtepi32_ps(x.v[0]), _mm_cvtepi32_ps(x.v[1])}}; }
KARVELIN_ALWAYS_INLINE I truncated(F x) noexcept { return {{_mm_cvttps_epi32(x.v[0]), _mm_cvttps_epi32(x.v[1])}}; }

KARVELIN_ALWAYS_INLINE D lowHalf(F x) noexcept { return {{_mm_cvtps_pd(x.v[0]), _mm_cvtps_pd(x.v[1])}}; }
KARVELIN_ALWAYS_INLINE D highHalf(F x) noexcept
{ return {{_mm_cvtps_pd(_mm_movehl_ps(x.v[0], x.v[0])), _mm_cvtps_pd(_mm_movehl_ps(x.v[1], x.v[1]))}}; }
KARVELIN_ALWAYS_INLINE F toFloat(D lo, D hi) noexcept
{
    return {{_mm_movelh_ps(_mm_cvtpd_ps(lo.v[0]), _mm_cvtpd_ps(hi.v[0])),
             _mm_movelh_ps(_mm_cvtpd_ps(lo.v[1]), _mm_cvtpd_ps(hi.v[1]))}};
}
KARVELIN_ALWAYS_INLINE D loadLow(const double* p) noexcept { return {{_mm_load_pd(p), _mm_load_pd(p + 4)}}; }
KARVELIN_ALWAYS_INLINE D loadHigh(const double* p) noexcept { return {{_mm_load_pd(p + 2), _mm_load_pd(p + 6)}}; }
KARVELIN_ALWAYS_INLINE void storeLow(double* p, D x) noexcept { _mm_store_pd(p, x.v[0]); _mm_store_pd(p + 4, x.v[1]); }
KARVELIN_ALWAYS_INLINE void storeHigh(double* p, D x) noexcept { _mm_store_pd(p + 2, x.v[0]); _mm_store_pd(p + 6, x.v[1]); }
KARVELIN_ALWAYS_INLINE D loadD(const double* p) noexcept { return {{_mm_load_pd(p), _mm_load_pd(p + 2)}}; }
KARVELIN_ALWAYS_INLINE void storeD(double* p, D x) noexcept { _mm_store_pd(p, x.v[0]); _mm_store_pd(p + 2, x.v[1]); }
// clang-format on

#endif

KARVELIN_ALWAYS_INLINE F select(F mask, F a, F b) noexcept
{
    return bor(band(mask, a), bandnot(mask, b));
}

KARVELIN_ALWAYS_INLINE D select(D mask, D a, D b) noexcept
{
    return bor(band(mask, a), bandnot(mask, b));
}

KARVELIN_ALWAYS_INLINE F absolute(F x) noexcept
{
    return band(x, asF(splatI(0x7fffffff)));
}

} // namespace vec
} // namespace KARVELIN_LANE_ISA
} // namespace vorl::freskavi
