#pragma once

// Named positions in THE KARVELIN's parameter table for the values the
// engine reads directly. Each name is the parameter's id, so a reader can find
// the row at once; a test checks every name against the table.
//
// Plain constants: safe anywhere, the audio thread included.

namespace vorl::karvelin::param
{

inline constexpr int keyReset = 3;
inline constexpr int osc1Pitch = 289;
inline constexpr int osc1Fine = 290;
inline constexpr int osc1Wave = 291;
inline constexpr int osc1Pw = 292;
inline constexpr int osc1Level = 293;
inline constexpr int osc2Pitch = 294;
inline constexpr int osc2Fine = 295;
inline constexpr int osc2Wave = 296;
inline constexpr int osc2Pw = 297;
inline constexpr int osc2Level = 298;
inline constexpr int sync = 299;
inline constexpr int slop = 300;
inline constexpr int noise = 301;
inline constexpr int wavesOn = 302;
inline constexpr int wave3Pitch = 303;
inline constexpr int wave3Fine = 304;
inline constexpr int wave3Table = 305;
inline constexpr int wave3Scan = 306;
inline constexpr int wave3Level = 307;
inline constexpr int wave4Pitch = 308;
inline constexpr int wave4Fine = 309;
inline constexpr int wave4Table = 310;
inline constexpr int wave4Scan = 311;
inline constexpr int wave4Level = 312;
inline constexpr int ring = 313;
inline constexpr int cutoff = 314;
inline constexpr int resonance = 315;
inline constexpr int poles = 316;
inline constexpr int filterDrive = 317;
inline constexpr int envAmount = 318;
inline constexpr int keyTrack = 319;
inline constexpr int split = 320;
inline constexpr int highPass = 321;
inline constexpr int velocity = 322;
inline constexpr int fbOn = 323;
inline constexpr int fbTune = 324;
inline constexpr int fbAmount = 325;
inline constexpr int fbDamp = 326;
inline constexpr int heatOn = 327;
inline constexpr int heat = 328;
inline constexpr int escoria = 329;
inline constexpr int bits = 330;
inline constexpr int heatTone = 331;
inline constexpr int env1Attack = 332;
inline constexpr int env2Attack = 336;
inline constexpr int env3On = 340;
inline constexpr int env3Attack = 341;
inline constexpr int env3Dest = 345;
inline constexpr int env3Amount = 346;
inline constexpr int voiceMode = 347;
inline constexpr int unison = 348;
inline constexpr int detune = 349;
inline constexpr int glide = 350;
inline constexpr int bend = 351;
inline constexpr int hold = 352;
inline constexpr int wheelDest = 353;
inline constexpr int wheelAmount = 354;
inline constexpr int tapsOn = 355;
inline constexpr int tap1Time = 356;
inline constexpr int tap1Level = 359;
inline constexpr int tap2Level = 360;
inline constexpr int tap3Level = 361;
inline constexpr int tapsFeedback = 362;
inline constexpr int tapsTone = 363;
inline constexpr int echoOn = 364;
inline constexpr int echoType = 365;
inline constexpr int echoTime = 366;
inline constexpr int echoFeedback = 367;
inline constexpr int echoLevel = 368;
inline constexpr int spaceOn = 369;
inline constexpr int spaceType = 370;
inline constexpr int spaceSize = 371;
inline constexpr int spaceDecay = 372;
inline constexpr int spaceLevel = 373;
inline constexpr int spread = 374;
inline constexpr int width = 375;
inline constexpr int output = 376;
inline constexpr int tempo = 388;
inline constexpr int karvelinOn = 409;
inline constexpr int karvelinLevel = 410;
inline constexpr int karvelinKeyLow = 411;
inline constexpr int karvelinKeyHigh = 412;

// ZED OVIDE: the lanes' on switch, then four lanes (0..3) of seven settings
// each from row 5 and 32 step values each from row 33.
inline constexpr int seqOn = 0;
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

constexpr int lane(int laneIndex, LaneKey key) noexcept
{
    return kFirstLaneRow + kLaneRows * laneIndex + key;
}
constexpr int stepValue(int laneIndex, int step) noexcept
{
    return kFirstStepValue + kLaneSteps * laneIndex + step;
}

} // namespace vorl::karvelin::param
