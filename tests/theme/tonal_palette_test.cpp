#include "theme/hct.h"

#include <gtest/gtest.h>

using namespace zn;

namespace {

struct SeedCase {
    quint32 seed;
    double hue, chroma, tone;
    quint32 tones[13]; // tones 0 10 20 30 40 50 60 70 80 90 95 99 100
};

// Reference values of the Material 3 colour system for these seeds.
const SeedCase kSeeds[] = {
    {0xFF5B7553u, 142.8601, 24.3175, 46.4069, {0xFF000000u, 0xFF092007u, 0xFF1F361Au, 0xFF354D2Eu, 0xFF4C6544u, 0xFF647E5Bu, 0xFF7D9874u, 0xFF97B38Du, 0xFFB2CFA7u, 0xFFCDEBC1u, 0xFFDCF9CFu, 0xFFF7FFEEu, 0xFFFFFFFFu}},
    {0xFF1A237Eu, 281.5401, 50.8640, 19.7533, {0xFF000000u, 0xFF000767u, 0xFF1B247Fu, 0xFF343D96u, 0xFF4C56AFu, 0xFF666FCAu, 0xFF8089E6u, 0xFF9BA4FFu, 0xFFBDC2FFu, 0xFFE0E0FFu, 0xFFF1EFFFu, 0xFFFFFBFFu, 0xFFFFFFFFu}},
    {0xFF6750A4u, 298.9810, 47.8565, 40.0832, {0xFF000000u, 0xFF22005Du, 0xFF381E72u, 0xFF4F378Au, 0xFF6750A4u, 0xFF8069BFu, 0xFF9A83DBu, 0xFFB69DF7u, 0xFFCFBCFFu, 0xFFE9DDFFu, 0xFFF6EEFFu, 0xFFFFFBFFu, 0xFFFFFFFFu}},
    {0xFFB3261Eu, 25.9819, 76.3276, 39.6875, {0xFF000000u, 0xFF410001u, 0xFF690003u, 0xFF910809u, 0xFFB4271Fu, 0xFFD74034u, 0xFFFA5A4Au, 0xFFFF8A7Bu, 0xFFFFB4AAu, 0xFFFFDAD5u, 0xFFFFEDEAu, 0xFFFFFBFFu, 0xFFFFFFFFu}},
    {0xFFFFEB3Bu, 104.0080, 62.2655, 92.1283, {0xFF000000u, 0xFF201C00u, 0xFF363100u, 0xFF4F4800u, 0xFF695F00u, 0xFF847800u, 0xFFA09200u, 0xFFBDAD00u, 0xFFDBC90Au, 0xFFF9E534u, 0xFFFFF39Eu, 0xFFFFFBFFu, 0xFFFFFFFFu}},
    {0xFF00BCD4u, 212.4430, 49.9610, 69.9792, {0xFF000000u, 0xFF001F25u, 0xFF00363Eu, 0xFF004E59u, 0xFF006876u, 0xFF008394u, 0xFF009FB4u, 0xFF00BCD4u, 0xFF44D8F1u, 0xFFA1EFFFu, 0xFFD4F7FFu, 0xFFF7FDFFu, 0xFFFFFFFFu}},
    {0xFF808080u, 209.4938, 1.8960, 53.5850, {0xFF000000u, 0xFF1B1C1Cu, 0xFF303031u, 0xFF464747u, 0xFF5E5E5Eu, 0xFF777777u, 0xFF919190u, 0xFFABABABu, 0xFFC7C6C6u, 0xFFE3E2E2u, 0xFFF2F0F0u, 0xFFFDFCFBu, 0xFFFFFFFFu}},
    {0xFF000000u, 0.0000, 0.0000, 0.0000, {0xFF000000u, 0xFF1B1B1Bu, 0xFF303030u, 0xFF474747u, 0xFF5E5E5Eu, 0xFF777777u, 0xFF919191u, 0xFFABABABu, 0xFFC6C6C6u, 0xFFE2E2E2u, 0xFFF1F1F1u, 0xFFFCFCFCu, 0xFFFFFFFFu}},
    {0xFFFFFFFFu, 209.4920, 2.8690, 100.0000, {0xFF000000u, 0xFF1A1C1Cu, 0xFF2F3131u, 0xFF454747u, 0xFF5D5F5Fu, 0xFF767777u, 0xFF909191u, 0xFFAAABABu, 0xFFC6C6C7u, 0xFFE2E2E2u, 0xFFF0F1F1u, 0xFFFCFCFCu, 0xFFFFFFFFu}},
    {0xFFE47E25u, 54.6014, 56.3412, 62.9686, {0xFF000000u, 0xFF301400u, 0xFF4F2500u, 0xFF713700u, 0xFF944A00u, 0xFFB95F00u, 0xFFDA771Du, 0xFFFB9037u, 0xFFFFB783u, 0xFFFFDCC5u, 0xFFFFEDE4u, 0xFFFFFBFFu, 0xFFFFFFFFu}},
};
const int kTones[13] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 99, 100};

} // namespace

TEST(TonalPalette, MatchesReferenceValuesForSeeds)
{
    for (const SeedCase& c : kSeeds) {
        const Hct h = Hct::fromArgb(c.seed);
        // Hue is meaningless for greys; only check it where there is colour.
        if (c.chroma > 0.5) {
            EXPECT_NEAR(h.hue, c.hue, 1e-3) << std::hex << c.seed;
        }
        EXPECT_NEAR(h.chroma, c.chroma, 1e-3) << std::hex << c.seed;
        EXPECT_NEAR(h.tone, c.tone, 1e-3) << std::hex << c.seed;
        const TonalPalette p = TonalPalette::fromArgb(c.seed);
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(p.tone(kTones[i]), c.tones[i]) << std::hex << "seed " << c.seed << std::dec << " tone " << kTones[i];
    }
}

TEST(TonalPalette, DerivedPalettesOfTheDefaultSeed)
{
    // Secondary (chroma 12.16) and neutral (chroma 3.04) palettes of the default seed.
    const TonalPalette secondary(142.8601, 12.1588);
    EXPECT_EQ(secondary.tone(40), 0xFF576152u);
    EXPECT_EQ(secondary.tone(90), 0xFFDBE6D2u);
    const TonalPalette neutral(142.8601, 3.0397);
    EXPECT_EQ(neutral.tone(10), 0xFF1B1C19u);
    EXPECT_EQ(neutral.tone(99), 0xFFFDFCF7u);
}

TEST(Hct, SolveRoundTripsInGamutColours)
{
    for (quint32 c : {0xFF4C6544u, 0xFF123456u, 0xFFFF00FFu, 0xFF00FF00u, 0xFFABCDEFu}) {
        const Hct h = Hct::fromArgb(c);
        EXPECT_EQ(Hct::solve(h.hue, h.chroma, h.tone), c) << std::hex << c;
    }
}
