#pragma once

// Four floats side by side: SSE2 where the target has it (every x86-64), plain arrays
// elsewhere. Only what the engine's four-lane loops use; every operation is the IEEE one
// of the scalar code, lane by lane, so both paths give the same numbers.

// KELVORA_NO_SIMD builds the plain path on x86 too, to test it.
#if (defined (__SSE2__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 2)) && ! defined (KELVORA_NO_SIMD)
 #define KELVORA_SSE2 1
 #include <emmintrin.h>
#else
 #define KELVORA_SSE2 0
#endif

#include <cstdint>
#include <cstring>

struct Float4
{
#if KELVORA_SSE2
    __m128 v;

    static Float4 load (const float* p) noexcept               { return { _mm_loadu_ps (p) }; }
    static Float4 loadAligned (const float* p) noexcept        { return { _mm_load_ps (p) }; }
    static Float4 fill (float x) noexcept                      { return { _mm_set1_ps (x) }; }
    static Float4 of (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    void store (float* p) const noexcept                       { _mm_storeu_ps (p, v); }
    void storeAligned (float* p) const noexcept                { _mm_store_ps (p, v); }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept      { return { _mm_add_ps (a.v, b.v) }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept      { return { _mm_sub_ps (a.v, b.v) }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept      { return { _mm_mul_ps (a.v, b.v) }; }

    /** All bits set in the lanes where `on` holds: a mask for select. */
    static Float4 mask (bool a, bool b, bool c, bool d) noexcept
    {
        return { _mm_castsi128_ps (_mm_setr_epi32 (a ? -1 : 0, b ? -1 : 0, c ? -1 : 0, d ? -1 : 0)) };
    }

    /** Lanes of `a` where the mask is set, of `b` elsewhere. */
    static Float4 select (Float4 m, Float4 a, Float4 b) noexcept
    {
        return { _mm_or_ps (_mm_and_ps (m.v, a.v), _mm_andnot_ps (m.v, b.v)) };
    }

    /** The lanes of `a` under the mask, 0 elsewhere. */
    static Float4 keep (Float4 m, Float4 a) noexcept           { return { _mm_and_ps (m.v, a.v) }; }
    friend Float4 operator| (Float4 a, Float4 b) noexcept      { return { _mm_or_ps (a.v, b.v) }; }
    friend Float4 operator& (Float4 a, Float4 b) noexcept      { return { _mm_and_ps (a.v, b.v) }; }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept      { return { _mm_div_ps (a.v, b.v) }; }

    // Comparisons give masks: all bits set where they hold (not a number compares unequal).
    friend Float4 operator< (Float4 a, Float4 b) noexcept      { return { _mm_cmplt_ps (a.v, b.v) }; }
    friend Float4 operator>= (Float4 a, Float4 b) noexcept     { return { _mm_cmpge_ps (a.v, b.v) }; }
    friend Float4 operator> (Float4 a, Float4 b) noexcept      { return { _mm_cmpgt_ps (a.v, b.v) }; }
    friend Float4 operator!= (Float4 a, Float4 b) noexcept     { return { _mm_cmpneq_ps (a.v, b.v) }; }

    /** One bit per lane of a mask. */
    static int bitsOf (Float4 m) noexcept                      { return _mm_movemask_ps (m.v); }

    /** Each lane cut to a whole number towards zero, as (int) does for values in range. */
    void truncate (int* whole) const noexcept                  { _mm_storeu_si128 ((__m128i*) whole, _mm_cvttps_epi32 (v)); }
    static Float4 ofWhole (const int* whole) noexcept          { return { _mm_cvtepi32_ps (_mm_loadu_si128 ((const __m128i*) whole)) }; }

    /** Per lane, b where b is greater than a, otherwise a (so a not-a-number b leaves a). */
    static Float4 larger (Float4 a, Float4 b) noexcept         { return { _mm_max_ps (b.v, a.v) }; }
    static Float4 magnitude (Float4 a) noexcept                { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }

    /** Two neighbouring floats from each of four places: first = p[0] of each, second = p[1]. */
    static void pairs (const float* p0, const float* p1, const float* p2, const float* p3, Float4& first, Float4& second) noexcept
    {
        // Eight bytes from anywhere (the pointers are only float-aligned).
        auto two = [] (const float* p) { return _mm_castsi128_ps (_mm_loadl_epi64 ((const __m128i*) p)); };
        const auto x0 = two (p0);   // p0[0] p0[1] 0 0
        const auto x1 = two (p1);
        const auto x2 = two (p2);
        const auto x3 = two (p3);
        const auto lo = _mm_unpacklo_ps (x0, x1);                             // p0[0] p1[0] p0[1] p1[1]
        const auto hi = _mm_unpacklo_ps (x2, x3);                             // p2[0] p3[0] p2[1] p3[1]
        first.v = _mm_movelh_ps (lo, hi);
        second.v = _mm_movehl_ps (hi, lo);
    }
#else
    float v[4];

    static Float4 load (const float* p) noexcept               { Float4 r; std::memcpy (r.v, p, sizeof (r.v)); return r; }
    static Float4 loadAligned (const float* p) noexcept        { return load (p); }
    static Float4 fill (float x) noexcept                      { return { { x, x, x, x } }; }
    static Float4 of (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    void store (float* p) const noexcept                       { std::memcpy (p, v, sizeof (v)); }
    void storeAligned (float* p) const noexcept                { store (p); }

    template <typename Op>
    static Float4 lanes (Float4 a, Float4 b, Op op) noexcept
    {
        Float4 r;

        for (int i = 0; i < 4; ++i)
            r.v[i] = op (a.v[i], b.v[i]);

        return r;
    }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept      { return lanes (a, b, [] (float x, float y) { return x + y; }); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept      { return lanes (a, b, [] (float x, float y) { return x - y; }); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept      { return lanes (a, b, [] (float x, float y) { return x * y; }); }

    static float bits (bool on) noexcept                       { const uint32_t u = on ? 0xffffffffu : 0u; float f; std::memcpy (&f, &u, 4); return f; }
    static uint32_t asBits (float f) noexcept                  { uint32_t u; std::memcpy (&u, &f, 4); return u; }
    static float asFloat (uint32_t u) noexcept                 { float f; std::memcpy (&f, &u, 4); return f; }

    static Float4 mask (bool a, bool b, bool c, bool d) noexcept { return { { bits (a), bits (b), bits (c), bits (d) } }; }

    static Float4 select (Float4 m, Float4 a, Float4 b) noexcept
    {
        Float4 r;

        for (int i = 0; i < 4; ++i)
            r.v[i] = asBits (m.v[i]) != 0 ? a.v[i] : b.v[i];

        return r;
    }

    static Float4 keep (Float4 m, Float4 a) noexcept           { return select (m, a, fill (0.0f)); }

    friend Float4 operator| (Float4 a, Float4 b) noexcept
    {
        Float4 r;

        for (int i = 0; i < 4; ++i)
            r.v[i] = asFloat (asBits (a.v[i]) | asBits (b.v[i]));

        return r;
    }

    friend Float4 operator& (Float4 a, Float4 b) noexcept
    {
        Float4 r;

        for (int i = 0; i < 4; ++i)
            r.v[i] = asFloat (asBits (a.v[i]) & asBits (b.v[i]));

        return r;
    }

    friend Float4 operator/ (Float4 a, Float4 b) noexcept      { return lanes (a, b, [] (float x, float y) { return x / y; }); }
    friend Float4 operator< (Float4 a, Float4 b) noexcept      { return lanes (a, b, [] (float x, float y) { return bits (x < y); }); }
    friend Float4 operator>= (Float4 a, Float4 b) noexcept     { return lanes (a, b, [] (float x, float y) { return bits (x >= y); }); }
    friend Float4 operator> (Float4 a, Float4 b) noexcept      { return lanes (a, b, [] (float x, float y) { return bits (x > y); }); }
    friend Float4 operator!= (Float4 a, Float4 b) noexcept     { return lanes (a, b, [] (float x, float y) { return bits (x != y); }); }

    static int bitsOf (Float4 m) noexcept
    {
        int r = 0;

        for (int i = 0; i < 4; ++i)
            r |= (asBits (m.v[i]) >> 31) << i;

        return r;
    }

    void truncate (int* whole) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            whole[i] = (v[i] > -2147483648.0f && v[i] < 2147483648.0f) ? (int) v[i] : (int) 0x80000000u;
    }

    static Float4 ofWhole (const int* whole) noexcept
    {
        return { { (float) whole[0], (float) whole[1], (float) whole[2], (float) whole[3] } };
    }

    static Float4 larger (Float4 a, Float4 b) noexcept         { return lanes (a, b, [] (float x, float y) { return y > x ? y : x; }); }
    static Float4 magnitude (Float4 a) noexcept                { return lanes (a, a, [] (float x, float) { return asFloat (asBits (x) & 0x7fffffffu); }); }

    static void pairs (const float* p0, const float* p1, const float* p2, const float* p3, Float4& first, Float4& second) noexcept
    {
        first = of (p0[0], p1[0], p2[0], p3[0]);
        second = of (p0[1], p1[1], p2[1], p3[1]);
    }
#endif

    /** A lane of a mask as a bool. */
    static bool lane (Float4 m, int i) noexcept                { return ((bitsOf (m) >> i) & 1) != 0; }
};
