#pragma once

// Named positions in THE KARVELIN's parameter table, and the blocks the table
// repeats (the lanes, their steps, the LFOs, the winds' slots). Code names a
// row here and nowhere else: a number written where a row is meant reads one
// control while the user turns another. Each single row's name is its id; a
// test holds every name and block against the table.
//
// Plain constants: safe anywhere, the audio thread included.

namespace vorl::karvelin
{

inline constexpr int kNumParams = 619;
inline constexpr int kFirstWindParam = 413; // the winds' block, 202 rows
inline constexpr int kNumWindBlockParams = 202;
inline constexpr int kFirstToFilterParam = 615; // l1ToFilter .. l4ToFilter

namespace param
{

// clang-format off
// Every single row outside the repeated blocks, as X(id, row).
#define KARVELIN_PARAM_ROWS(X) \
    X(seqOn, 0) \
    X(trig, 1) \
    X(scale, 2) \
    X(keyReset, 3) \
    X(swing, 4) \
    X(osc1Pitch, 289) \
    X(osc1Fine, 290) \
    X(osc1Wave, 291) \
    X(osc1Pw, 292) \
    X(osc1Level, 293) \
    X(osc2Pitch, 294) \
    X(osc2Fine, 295) \
    X(osc2Wave, 296) \
    X(osc2Pw, 297) \
    X(osc2Level, 298) \
    X(sync, 299) \
    X(slop, 300) \
    X(noise, 301) \
    X(wavesOn, 302) \
    X(wave3Pitch, 303) \
    X(wave3Fine, 304) \
    X(wave3Table, 305) \
    X(wave3Scan, 306) \
    X(wave3Level, 307) \
    X(wave4Pitch, 308) \
    X(wave4Fine, 309) \
    X(wave4Table, 310) \
    X(wave4Scan, 311) \
    X(wave4Level, 312) \
    X(ring, 313) \
    X(cutoff, 314) \
    X(resonance, 315) \
    X(poles, 316) \
    X(filterDrive, 317) \
    X(envAmount, 318) \
    X(keyTrack, 319) \
    X(split, 320) \
    X(highPass, 321) \
    X(velocity, 322) \
    X(fbOn, 323) \
    X(fbTune, 324) \
    X(fbAmount, 325) \
    X(fbDamp, 326) \
    X(heatOn, 327) \
    X(heat, 328) \
    X(escoria, 329) \
    X(bits, 330) \
    X(heatTone, 331) \
    X(env1Attack, 332) \
    X(env1Decay, 333) \
    X(env1Sustain, 334) \
    X(env1Release, 335) \
    X(env2Attack, 336) \
    X(env2Decay, 337) \
    X(env2Sustain, 338) \
    X(env2Release, 339) \
    X(env3On, 340) \
    X(env3Attack, 341) \
    X(env3Decay, 342) \
    X(env3Sustain, 343) \
    X(env3Release, 344) \
    X(env3Dest, 345) \
    X(env3Amount, 346) \
    X(voiceMode, 347) \
    X(unison, 348) \
    X(detune, 349) \
    X(glide, 350) \
    X(bend, 351) \
    X(hold, 352) \
    X(wheelDest, 353) \
    X(wheelAmount, 354) \
    X(tapsOn, 355) \
    X(tap1Time, 356) \
    X(tap2Time, 357) \
    X(tap3Time, 358) \
    X(tap1Level, 359) \
    X(tap2Level, 360) \
    X(tap3Level, 361) \
    X(tapsFeedback, 362) \
    X(tapsTone, 363) \
    X(echoOn, 364) \
    X(echoType, 365) \
    X(echoTime, 366) \
    X(echoFeedback, 367) \
    X(echoLevel, 368) \
    X(spaceOn, 369) \
    X(spaceType, 370) \
    X(spaceSize, 371) \
    X(spaceDecay, 372) \
    X(spaceLevel, 373) \
    X(spread, 374) \
    X(width, 375) \
    X(output, 376) \
    X(mixLock, 377) \
    X(marolaOn, 378) \
    X(marolaPos, 379) \
    X(marolaRoute, 380) \
    X(marolaTide, 381) \
    X(marolaTideRate, 382) \
    X(marolaTideShape, 383) \
    X(marolaCrossing, 384) \
    X(marolaPad, 385) \
    X(marolaPadX, 386) \
    X(marolaPadY, 387) \
    X(tempo, 388) \
    X(karvelinOn, 409) \
    X(karvelinLevel, 410) \
    X(karvelinKeyLow, 411) \
    X(karvelinKeyHigh, 412)
// clang-format on

#define KARVELIN_PARAM_ROW(id, row) inline constexpr int id = row;
KARVELIN_PARAM_ROWS(KARVELIN_PARAM_ROW)
#undef KARVELIN_PARAM_ROW

// ZED OVIDE's four lanes (lane 0..3): seven settings each from row 5, then
// 32 step values each from row 33 and 32 step acts each from row 161.
inline constexpr int kNumLanes = 4;
inline constexpr int kLaneSteps = 32;
inline constexpr int kFirstLaneRow = 5;
inline constexpr int kLaneRows = 7;
enum LaneKey : int
{
    laneDest = 0,
    laneAmount = 1,
    laneLength = 2,
    laneRate = 3,
    laneDirection = 4,
    laneMutate = 5,
    laneChance = 6,
};
inline constexpr int kFirstStepValue = 33;
inline constexpr int kFirstStepAct = 161;
inline constexpr int kLastLaneRow = kFirstStepAct + kNumLanes * kLaneSteps - 1; // 288

constexpr int lane(int laneIndex, LaneKey key) noexcept
{
    return kFirstLaneRow + kLaneRows * laneIndex + key;
}
constexpr int stepValue(int laneIndex, int step) noexcept
{
    return kFirstStepValue + kLaneSteps * laneIndex + step;
}
constexpr int stepAct(int laneIndex, int step) noexcept
{
    return kFirstStepAct + kLaneSteps * laneIndex + step;
}

// The three envelopes: attack, decay, sustain, release from their first row.
inline constexpr int kEnvelopeRows = 4;

// The four tempo-locked LFOs (0..3): five rows each from row 389.
inline constexpr int kNumLfos = 4;
inline constexpr int kFirstLfoRow = 389;
inline constexpr int kLfoRows = 5;
enum LfoKey : int
{
    lfoOn = 0,
    lfoWave = 1,
    lfoRate = 2,
    lfoTarget = 3,
    lfoDepth = 4,
};
inline constexpr int kLastLfoRow = kFirstLfoRow + kNumLfos * kLfoRows - 1; // 408

constexpr int lfo(int lfoIndex, LfoKey key) noexcept
{
    return kFirstLfoRow + kLfoRows * lfoIndex + key;
}

// THE MIXER (spread .. mixLock) and the MAROLA crossing's own controls.
inline constexpr int kFirstMixerRow = spread;
inline constexpr int kFirstMarolaRow = marolaOn;
inline constexpr int kLastMarolaRow = marolaPadY;

// The winds (0..3): 48 rows each from row 413, in the winds' own slot order;
// then MACRO 1, MACRO 2 and the eight MORPH sources; then the TO FILTER
// switches.
inline constexpr int kNumWinds = 4;
inline constexpr int kWindRows = 48;
inline constexpr int kFirstSharedWindRow = kFirstWindParam + kNumWinds * kWindRows; // 605: MACRO 1
inline constexpr int macro1 = kFirstSharedWindRow;
inline constexpr int macro2 = kFirstSharedWindRow + 1;
inline constexpr int kFirstMorphSource = kFirstSharedWindRow + 2; // .. 614
inline constexpr int kNumMorphSources = 8;

constexpr int wind(int windIndex, int slot) noexcept
{
    return kFirstWindParam + kWindRows * windIndex + slot;
}
constexpr int toFilter(int windIndex) noexcept
{
    return kFirstToFilterParam + windIndex;
}

// Past the table: the VORL PAD's four axes, then the MIDI actions' targets.
inline constexpr int padX = kNumParams;
inline constexpr int padY = kNumParams + 1;
inline constexpr int padZ = kNumParams + 2;
inline constexpr int padW = kNumParams + 3;
inline constexpr int kNumAutomatable = kNumParams + 4; // 623
inline constexpr int kFirstMidiAction = 100000;        // MIDI action n is 100000 + n

} // namespace param
} // namespace vorl::karvelin
