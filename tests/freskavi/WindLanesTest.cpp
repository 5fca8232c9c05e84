// The winds' voices rendered side by side in lanes (eight voices of a wind
// at once, vector steps where they apply) must sound exactly as each voice
// rendered alone through the scalar steps: every output sample and every
// module output and state of every voice, bit for bit, after every block,
// in the SSE2 build of the lanes and in the AVX2 build. Each case plays the
// same phrase on engines with laneWidth 1 and no vector steps and with the
// lanes, and compares them.

#include "engines/freskavi/Rack.h"
#include "engines/freskavi/WindParams.h"
#include "support/AllocationCounter.h"
#include "support/WindDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace vorl::freskavi;
using vorl::test::WindDriver;

namespace
{

bool sameBits(const void* a, const void* b, std::size_t size)
{
    return std::memcmp(a, b, size) == 0;
}

// The front panel's chain without envelopes: released voices fade for
// 20 ms and end part of the way into a sub-block.
Patch makeFadingPatch()
{
    Patch patch = makeDefaultPatch();
    std::erase_if(patch.modules, [](const Module& m) { return m.type == kEnv; });
    std::erase_if(patch.cables,
                  [&patch](const Cable& c)
                  {
                      const auto exists = [&patch](int id)
                      {
                          return std::any_of(patch.modules.begin(), patch.modules.end(),
                                             [id](const Module& m) { return m.id == id; });
                      };
                      return !exists(c.a) || !exists(c.b);
                  });
    return patch;
}

// The id of the first module of `type` in `patch`, or -1.
int idOf(const Patch& patch, ModuleType type)
{
    for (const auto& m : patch.modules)
        if (m.type == type)
            return m.id;
    return -1;
}

// The default patch with the VCA's output fed back into the FILTER's
// cutoff and the OSC's shape: a cycle through three modules, which run
// sample by sample inside the sub-block.
Patch makeCyclePatch()
{
    Patch patch = makeDefaultPatch();
    patch.cables.push_back({idOf(patch, kVca), 0, idOf(patch, kFilter), 1, 0.7f, false, -1});
    patch.cables.push_back({idOf(patch, kVca), 0, idOf(patch, kOsc), 3, 0.4f, false, -1});
    return patch;
}

// The default patch with a looping AD on the VCA's AM and its END pulses
// on the right channel, with attack and decay short enough to loop often.
Patch makeLoopingAdPatch()
{
    Patch patch = makeDefaultPatch();
    Module ad = makeModule(patch, kAd, 2.0f, 2.0f, kRoleNone);
    ad.p[0] = 1.0f;
    ad.p[1] = 4.0f;
    ad.p[2] = 1.0f;
    patch.modules.push_back(ad);
    for (const auto& m : patch.modules)
    {
        if (m.type == kVca)
            patch.cables.push_back({ad.id, 0, m.id, 2, 0.8f, false, -1});
        if (m.type == kOut)
            patch.cables.push_back({ad.id, 1, m.id, 1, 0.5f, false, -1});
    }
    return patch;
}

// The default patch with a second NOISE on the VCA's AM: two modules that
// draw from each voice's generator.
Patch makeTwoNoisesPatch()
{
    Patch patch = makeDefaultPatch();
    Module noise = makeModule(patch, kNoise, 2.0f, 2.0f, kRoleNone);
    noise.p[0] = 0.4f;
    noise.p[1] = 0.5f;
    patch.modules.push_back(noise);
    patch.cables.push_back({noise.id, 0, idOf(patch, kVca), 2, 0.6f, false, -1});
    return patch;
}

// The default patch with two more LFOs on the VCA's AM: one restarting
// with each key (DRIFT, its RATE moved by the filter envelope, its RESET by
// the front LFO's square), one in SAW UP whose RESET alone gives it a phase
// of its own.
Patch makeOwnPhaseLfoPatch()
{
    Patch patch = makeDefaultPatch();
    const int lfoId = idOf(patch, kLfo), envId = idOf(patch, kEnv), vcaId = idOf(patch, kVca);
    Module keyed = makeModule(patch, kLfo, 2.0f, 3.0f, kRoleNone);
    keyed.p[0] = 6.0f; // DRIFT, hashed from each key's own start
    keyed.p[1] = 7.0f;
    keyed.p[3] = 0.8f;
    keyed.p[4] = 1.0f; // KEY RESET
    keyed.p[5] = 0.25f;
    patch.modules.push_back(keyed);
    Module drift = makeModule(patch, kLfo, 2.0f, 4.0f, kRoleNone);
    drift.p[0] = 3.0f; // SAW UP
    drift.p[1] = 11.0f;
    drift.p[3] = 0.5f;
    patch.modules.push_back(drift);
    patch.cables.push_back({envId, 0, keyed.id, 0, 0.9f, false, -1});
    patch.cables.push_back({lfoId, 1, keyed.id, 1, 1.0f, false, -1});
    patch.cables.push_back({lfoId, 1, drift.id, 1, 1.0f, false, -1});
    patch.cables.push_back({keyed.id, 0, vcaId, 2, 0.5f, false, -1});
    patch.cables.push_back({drift.id, 0, vcaId, 2, 0.5f, false, -1});
    return patch;
}

// The default patch with a swung CLOCK sampling the front LFO into the
// FILTER's cutoff through an S&H, and a second S&H with nothing on TRIG on
// the VCA's AM.
Patch makeClockedPatch()
{
    Patch patch = makeDefaultPatch();
    const int lfo = idOf(patch, kLfo), filter = idOf(patch, kFilter), vca = idOf(patch, kVca);
    Module clock = makeModule(patch, kClock, 2.0f, 3.0f, kRoleNone);
    clock.p[0] = 5.0f; // 1/32
    clock.p[1] = 0.4f;
    clock.p[2] = 0.5f;
    patch.modules.push_back(clock);
    Module sampled = makeModule(patch, kSampleHold, 2.0f, 4.0f, kRoleNone);
    patch.modules.push_back(sampled);
    Module idle = makeModule(patch, kSampleHold, 4.0f, 4.0f, kRoleNone);
    patch.modules.push_back(idle);
    patch.cables.push_back({lfo, 0, sampled.id, 0, 1.0f, false, -1});
    patch.cables.push_back({clock.id, 0, sampled.id, 1, 1.0f, false, -1});
    patch.cables.push_back({sampled.id, 0, filter, 1, 0.8f, false, -1});
    patch.cables.push_back({lfo, 0, idle.id, 0, 1.0f, false, -1});
    patch.cables.push_back({idle.id, 0, vca, 2, 0.5f, false, -1});
    return patch;
}

// makeClockedPatch with the wheel on the FILTER's cutoff (CONTROLS), the
// LFO quantised onto the OSC's pitch, and the CLOCK's gate XORed with the
// LFO's square on the VCA's AM (LOGIC).
Patch makeLogicPatch()
{
    Patch patch = makeClockedPatch();
    const int lfo = idOf(patch, kLfo), filter = idOf(patch, kFilter), vca = idOf(patch, kVca);
    const int osc = idOf(patch, kOsc), clock = idOf(patch, kClock);
    Module controls = makeModule(patch, kControls, 0.0f, 4.0f, kRoleNone);
    patch.modules.push_back(controls);
    Module quantize = makeModule(patch, kQuantize, 1.0f, 4.0f, kRoleNone);
    quantize.p[0] = 5.0f; // PENTATONIC
    patch.modules.push_back(quantize);
    Module logic = makeModule(patch, kLogic, 3.0f, 4.0f, kRoleNone);
    logic.p[0] = 2.0f; // XOR
    patch.modules.push_back(logic);
    patch.cables.push_back({controls.id, 0, filter, 1, 1.0f, false, -1});
    patch.cables.push_back({lfo, 0, quantize.id, 0, 1.0f, false, -1});
    patch.cables.push_back({quantize.id, 0, osc, 0, 0.5f, false, -1});
    patch.cables.push_back({clock, 0, logic.id, 0, 1.0f, false, -1});
    patch.cables.push_back({lfo, 1, logic.id, 1, 1.0f, false, -1});
    patch.cables.push_back({logic.id, 0, vca, 2, 0.4f, false, -1});
    return patch;
}

// The 32-module patch with its RANDOM in MODE `mode` at RATE `rate`.
Patch fullPatchWithRandom(float mode, float rate)
{
    Patch patch = vorl::test::makeFullPatch();
    for (auto& m : patch.modules)
        if (m.type == kRandom)
        {
            m.p[0] = mode;
            m.p[1] = rate;
        }
    return patch;
}

struct Case
{
    const char* name;
    std::function<void(WindDriver&)> setUp;     // racks and wind values, before the first block
    std::function<void(WindDriver&, int)> play; // MIDI and changes before block b
    int blocks = 40;
    int blockLength = 192;
};

void pinWinds(WindDriver& d, int winds, int voices, int unison)
{
    for (int w = 0; w < winds; ++w)
    {
        d.setWind(w, slotOn, 1.0f);
        d.setWind(w, slotVoices, static_cast<float>(voices));
        d.setWind(w, slotUnison, static_cast<float>(unison));
    }
}

// Plays the case on the engines and compares them after every block: each
// build of the lanes (SSE2, and AVX2 where the CPU has it) against the
// voices rendered alone.
void expectLanesMatchVoicesAlone(const Case& c)
{
    WindDriver alone(48000.0, false);
    WindDriver narrow(48000.0, false);
    WindDriver wide(48000.0, false);
    alone->laneWidth = 1;
    alone->vectorSteps = false;
    alone->avx2Lanes = false;
    narrow->avx2Lanes = false;
    std::vector<WindDriver*> lanes{&narrow};
    if (avx2LanesAvailable())
    {
        wide->avx2Lanes = true;
        lanes.push_back(&wide);
    }

    for (WindDriver* d : {&alone, &narrow, &wide})
    {
        c.setUp(*d);
        d->publish();
    }

    for (int b = 0; b < c.blocks; ++b)
    {
        c.play(alone, b);
        const auto& a = alone.render(c.blockLength);
        for (WindDriver* d : lanes)
        {
            const std::string build = (*d)->avx2Lanes ? " (AVX2)" : " (SSE2)";
            c.play(*d, b);
            const auto& l = d->render(c.blockLength);
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_TRUE(
                    sameBits(a.getReadPointer(ch), l.getReadPointer(ch), sizeof(float) * c.blockLength))
                    << c.name << build << ": block " << b << " channel " << ch;
            for (int v = 0; v < Engine::kNumVoices; ++v)
            {
                const auto& va = alone->voices[v];
                const auto& vl = (*d)->voices[v];
                ASSERT_EQ(va.active, vl.active) << c.name << build << ": block " << b << " voice " << v;
                ASSERT_TRUE(sameBits(va.mods, vl.mods, sizeof va.mods))
                    << c.name << build << ": block " << b << " voice " << v << " module states";
                ASSERT_TRUE(sameBits(&va.fade, &vl.fade, sizeof va.fade) &&
                            va.silentSamples == vl.silentSamples)
                    << c.name << build << ": block " << b << " voice " << v;
            }
        }
    }
}

TEST(WindLanes, LanesRenderEveryVoiceAsItRendersAlone)
{
    const auto chord = [](int first, int count, int releaseAt)
    {
        return [=](WindDriver& d, int b)
        {
            for (int k = 0; k < count; ++k)
            {
                if (b == 0)
                    d.noteOn(first + 3 * k, 60 + 4 * k, 7 * k);
                if (b == releaseAt)
                    d.noteOff(first + 3 * k, 11 * k + 5);
            }
        };
    };

    const Case cases[] = {
        {"64 voices of the default patch", [](WindDriver& d) { pinWinds(d, 1, 16, 4); }, chord(40, 16, 25)},
        {"one live voice", [](WindDriver& d) { pinWinds(d, 1, 16, 1); }, chord(52, 1, 20)},
        {"two live voices", [](WindDriver& d) { pinWinds(d, 1, 16, 1); }, chord(52, 2, 20)},
        {"three live voices", [](WindDriver& d) { pinWinds(d, 1, 16, 1); }, chord(52, 3, 20)},
        {"five voices in one lane set", [](WindDriver& d) { pinWinds(d, 1, 16, 1); }, chord(50, 5, 20)},
        {"seven voices in one lane set", [](WindDriver& d) { pinWinds(d, 1, 16, 1); }, chord(50, 7, 20)},
        {"nine voices: a full lane set and one alone", [](WindDriver& d) { pinWinds(d, 1, 16, 1); },
         chord(47, 9, 20)},
        {"envelopes running through every stage to their end",
         [](WindDriver& d)
         {
             // A decay that settles within the phrase, a release that ends
             // a voice within a few samples.
             pinWinds(d, 1, 16, 1);
             for (const int slot : {slotFA, slotAA, slotFR, slotAR})
                 d.setWind(0, slot, 0.2f);
             d.setWind(0, slotFD, 20.0f);
             d.setWind(0, slotAD, 30.0f);
         },
         chord(55, 3, 20), 30},
        {"two winds taking turns in the voice pool, their level and pan ramping",
         [](WindDriver& d) { pinWinds(d, 2, 8, 2); },
         [chord](WindDriver& d, int b)
         {
             chord(45, 6, 22)(d, b);
             if (b == 10)
             {
                 d.setWind(0, slotLevel, 0.3f);
                 d.setWind(1, slotPan, -0.6f);
             }
         }},
        {"the front panel moved: LFO on every route, shapes, drive, noise, filter types",
         [](WindDriver& d)
         {
             pinWinds(d, 4, 4, 2);
             const float dests[] = {1.0f, 3.0f, 2.0f, 4.0f};
             for (int w = 0; w < 4; ++w)
             {
                 d.setWind(w, slotLfoAmount, 0.3f + 0.2f * w);
                 d.setWind(w, slotLfoDest, dests[w]);
             }
             d.setWind(0, slotOscShape, 0.2f);
             d.setWind(0, slotFltDrive, 0.6f);
             d.setWind(1, slotFltType, 3.0f);
             d.setWind(1, slotOscShape, 0.9f);
             d.setWind(1, slotNoiseLevel, 0.4f);
             d.setWind(2, slotFltType, 4.0f);
             d.setWind(2, slotRes, 0.95f);
             d.setWind(3, slotFltType, 5.0f);
             d.setWind(3, slotGlide, 80.0f);
             d.setWind(3, slotOscWave, 1.0f);
         },
         [chord](WindDriver& d, int b)
         {
             chord(48, 4, 24)(d, b);
             if (b == 8)
                 d.add(juce::MidiMessage::pitchWheel(1, 15000), 30);
             if (b == 12)
                 d.noteOn(70, 90, 17);
         }},
        {"the front LFO in every wave it runs free in, each wind at its own rate",
         [](WindDriver& d)
         {
             pinWinds(d, 4, 4, 2);
             for (int w = 0; w < 4; ++w)
             {
                 d.setWind(w, slotLfoWave, static_cast<float>(w + 1));
                 d.setWind(w, slotLfoRate, 3.0f + 4.0f * w);
                 d.setWind(w, slotLfoDest, 2.0f);
                 d.setWind(w, slotLfoAmount, 0.6f);
             }
         },
         [chord](WindDriver& d, int b)
         {
             chord(48, 4, 24)(d, b);
             if (b == 10)
                 d.setWind(0, slotLfoAmount, 0.0f); // one wind's LFO off, the others running
             if (b == 14)
                 d.setWind(1, slotLfoWave, 0.0f);
         }},
        {"the front OSC in every ANALOG wave but SUPER, with DETUNE's copy, shapes moving",
         [](WindDriver& d)
         {
             pinWinds(d, 4, 4, 2);
             const float waves[] = {0.0f, 1.0f, 3.0f, 4.0f};
             const float shapes[] = {0.8f, 0.3f, 0.6f, 0.5f};
             for (int w = 0; w < 4; ++w)
             {
                 d.setWind(w, slotOscWave, waves[w]);
                 d.setWind(w, slotOscDetune, w == 3 ? 0.0f : 0.2f + 0.3f * w);
                 d.setWind(w, slotOscShape, shapes[w]);
             }
             d.setWind(2, slotLfoDest, 3.0f); // the LFO on SHAPE
             d.setWind(2, slotLfoAmount, 0.7f);
         },
         [chord](WindDriver& d, int b)
         {
             chord(41, 4, 26)(d, b);
             if (b == 12)
             {
                 d.setWind(0, slotOscDetune, 0.0f);  // the copy off: its phase holds
                 d.setWind(3, slotOscDetune, 0.45f); // and on, from where it stood
                 d.setWind(1, slotOscWave, 2.0f);
                 d.setWind(3, slotOscShape, 0.9f); // MORPH past the square
             }
             if (b == 18)
             {
                 d.setWind(3, slotOscShape, 0.1f); // and back near the saw
                 d.setWind(1, slotOscWave, 5.0f);  // SAW x2
                 d.setWind(2, slotOscWave, 6.0f);  // SQUARE x2 with the copy
             }
         }},
        {"the front OSC hard-synced by MOD, with and without DETUNE's copy",
         [](WindDriver& d)
         {
             pinWinds(d, 4, 4, 2);
             const float waves[] = {0.0f, 1.0f, 5.0f, 4.0f};
             for (int w = 0; w < 4; ++w)
             {
                 d.setWind(w, slotOscWave, waves[w]);
                 d.setWind(w, slotOscMod, 0.2f + 0.2f * w);
                 d.setWind(w, slotOscDetune, w % 2 == 0 ? 0.25f : 0.0f);
             }
         },
         [chord](WindDriver& d, int b)
         {
             chord(38, 4, 24)(d, b);
             if (b == 10)
                 d.setWind(1, slotOscMod, 0.0f); // free again, the master holding
             if (b == 14)
                 d.setWind(1, slotOscMod, 0.9f);
         }},
        {"the front OSC in FM: ratios, feedback from SHAPE, depth from MOD",
         [](WindDriver& d)
         {
             pinWinds(d, 4, 4, 2);
             for (int w = 0; w < 4; ++w)
             {
                 d.setWind(w, slotOscMode, 3.0f);
                 d.setWind(w, slotOscWave, static_cast<float>(2 * w));
                 d.setWind(w, slotOscShape, 0.3f + 0.2f * w);
                 d.setWind(w, slotOscMod, 0.15f * w);
                 d.setWind(w, slotOscDetune, 0.5f);
             }
         },
         [chord](WindDriver& d, int b)
         {
             chord(45, 4, 24)(d, b);
             if (b == 10)
                 d.setWind(0, slotOscShape, 0.95f); // feedback on
         }},
        {"FM with the LFO on the OSC's MOD input",
         [](WindDriver& d)
         {
             Patch patch = makeDefaultPatch();
             patch.cables.push_back({idOf(patch, kLfo), 0, idOf(patch, kOsc), 1, 0.8f, false, -1});
             d.rack.patches[0] = patch;
             pinWinds(d, 1, 16, 1);
             d.setWind(0, slotOscMode, 3.0f);
             d.setWind(0, slotOscMod, 0.4f);
             d.setWind(0, slotLfoRate, 6.0f);
             d.setWind(0, slotLfoAmount, 0.7f);
         },
         chord(40, 9, 20), 24},
        {"the front OSC in TABLE: tables scanned, warped by MOD, with DETUNE's copy",
         [](WindDriver& d)
         {
             pinWinds(d, 4, 4, 2);
             for (int w = 0; w < 4; ++w)
             {
                 d.setWind(w, slotOscMode, 1.0f);
                 d.setWind(w, slotOscWave, static_cast<float>(2 * w + 1));
                 d.setWind(w, slotOscShape, 0.2f + 0.25f * w);
                 d.setWind(w, slotOscMod, w % 2 == 0 ? 0.0f : 0.4f);
                 d.setWind(w, slotOscDetune, w < 2 ? 0.3f : 0.0f);
             }
             d.setWind(2, slotLfoDest, 3.0f); // the LFO scanning the table
             d.setWind(2, slotLfoAmount, 0.8f);
         },
         [chord](WindDriver& d, int b)
         {
             chord(36, 4, 24)(d, b);
             if (b == 8)
                 d.add(juce::MidiMessage::pitchWheel(1, 2000), 40); // the band levels follow
             if (b == 12)
             {
                 d.setWind(0, slotOscMod, 0.7f);
                 d.setWind(3, slotOscShape, 1.0f); // the last frame
             }
         }},
        {"the front LFO in S&H and DRIFT, free and synced to the song",
         [](WindDriver& d)
         {
             pinWinds(d, 4, 4, 2);
             const float waves[] = {5.0f, 6.0f, 1.0f, 5.0f};
             const float syncs[] = {0.0f, 0.0f, 3.0f, 7.0f};
             for (int w = 0; w < 4; ++w)
             {
                 d.setWind(w, slotLfoWave, waves[w]);
                 d.setWind(w, slotLfoSync, syncs[w]);
                 d.setWind(w, slotLfoRate, 9.0f);
                 d.setWind(w, slotLfoDest, 2.0f);
                 d.setWind(w, slotLfoAmount, 0.6f);
             }
         },
         chord(50, 4, 22)},
        {"LFOs with a phase of their own: KEY RESET, a RATE input, RESET edges",
         [](WindDriver& d)
         {
             d.rack.patches[0] = makeOwnPhaseLfoPatch();
             pinWinds(d, 1, 16, 1);
             d.setWind(0, slotLfoWave, 4.0f); // the square the RESETs follow
             d.setWind(0, slotLfoRate, 25.0f);
             d.setWind(0, slotLfoAmount, 1.0f);
         },
         [chord](WindDriver& d, int b)
         {
             chord(43, 9, 18)(d, b);
             if (b == 6)
                 d.noteOn(70, 100, 33); // a later key starts its own phase
         }},
        {"LP 12 driven to the edge",
         [](WindDriver& d)
         {
             pinWinds(d, 1, 16, 1);
             d.setWind(0, slotFltType, 0.0f);
             d.setWind(0, slotFltDrive, 1.0f);
         },
         chord(30, 9, 20), 30},
        {"the filter's type switched and its cutoff turned and held while voices sound",
         [](WindDriver& d)
         {
             pinWinds(d, 1, 16, 1);
             d.setWind(0, slotCutoff, 1200.0f);
             d.setWind(0, slotFltEnv, 0.0f); // the octaves hold between the moves
         },
         [chord](WindDriver& d, int b)
         {
             chord(45, 11, 30)(d, b);
             const float types[] = {0.0f, 2.0f, 1.0f, 2.0f, 3.0f};
             if (b % 6 == 3)
                 d.setWind(0, slotFltType, types[(b / 6) % 5]);
             if (b % 4 == 1)
                 d.setWind(0, slotCutoff, b % 8 == 1 ? 300.0f : 1200.0f);
         }},
        {"voices ending part of the way into a sub-block",
         [](WindDriver& d)
         {
             d.rack.patches[0] = makeFadingPatch();
             pinWinds(d, 1, 16, 1);
         },
         [](WindDriver& d, int b)
         {
             for (int k = 0; k < 4; ++k)
             {
                 if (b == 0)
                     d.noteOn(50 + k, 100, 5 * k);
                 if (b == 3 + k)
                     d.noteOff(50 + k, 37 * k + 3);
             }
         },
         12},
        {"a cycle inside the sub-block",
         [](WindDriver& d)
         {
             d.rack.patches[0] = makeCyclePatch();
             pinWinds(d, 1, 8, 1);
         },
         chord(44, 7, 20)},
        {"two NOISE modules drawing from each voice's generator",
         [](WindDriver& d)
         {
             d.rack.patches[0] = makeTwoNoisesPatch();
             pinWinds(d, 1, 16, 1);
             d.setWind(0, slotNoiseLevel, 0.5f);
         },
         chord(47, 9, 20), 24},
        {"NOISE on the front panel, the only module drawing",
         [](WindDriver& d)
         {
             pinWinds(d, 1, 16, 1);
             d.setWind(0, slotNoiseLevel, 0.7f);
             d.setWind(0, slotNoiseColour, 0.3f);
         },
         [chord](WindDriver& d, int b)
         {
             chord(47, 11, 20)(d, b);
             if (b == 9)
                 d.setWind(0, slotNoiseLevel, 0.0f); // off: the generators are left alone
             if (b == 13)
                 d.setWind(0, slotNoiseLevel, 0.2f);
         }},
        {"a looping AD and its END pulses",
         [](WindDriver& d)
         {
             d.rack.patches[0] = makeLoopingAdPatch();
             pinWinds(d, 1, 16, 1);
         },
         chord(50, 3, 15), 25},
        {"the 32-module patch",
         [](WindDriver& d)
         {
             d.rack.patches[0] = vorl::test::makeFullPatch();
             pinWinds(d, 1, 4, 2);
         },
         chord(40, 4, 12), 20},
        {"the 32-module patch with VOWEL at A and its position still",
         [](WindDriver& d)
         {
             Patch patch = vorl::test::makeFullPatch();
             for (auto& m : patch.modules)
                 if (m.type == kVowel)
                 {
                     m.p[0] = 0.0f;
                     std::erase_if(patch.cables, [&m](const Cable& c) { return c.b == m.id && c.bp == 1; });
                 }
             d.rack.patches[0] = patch;
             pinWinds(d, 1, 4, 2);
         },
         chord(40, 4, 12), 16},
        {"the 32-module patch with its RANDOM in DRIFT",
         [](WindDriver& d)
         {
             d.rack.patches[0] = fullPatchWithRandom(1.0f, 13.0f);
             pinWinds(d, 1, 4, 2);
         },
         chord(40, 4, 12), 16},
        {"the 32-module patch with its RANDOM in STEP",
         [](WindDriver& d)
         {
             d.rack.patches[0] = fullPatchWithRandom(2.0f, 70.0f);
             pinWinds(d, 1, 4, 2);
         },
         chord(40, 4, 12), 16},
        {"a swung CLOCK sampling the LFO through an S&H, and an S&H with nothing on TRIG",
         [](WindDriver& d)
         {
             d.rack.patches[0] = makeClockedPatch();
             pinWinds(d, 1, 16, 1);
             d.setWind(0, slotLfoWave, 0.0f);
             d.setWind(0, slotLfoRate, 3.0f);
             d.setWind(0, slotLfoAmount, 0.9f);
         },
         chord(44, 9, 30), 40, 480},
        {"CONTROLS' wheel, a QUANTIZE on the pitch and a LOGIC on the gates",
         [](WindDriver& d)
         {
             d.rack.patches[0] = makeLogicPatch();
             pinWinds(d, 1, 16, 1);
             d.setWind(0, slotLfoWave, 4.0f);
             d.setWind(0, slotLfoRate, 5.0f);
             d.setWind(0, slotLfoAmount, 0.9f);
         },
         [chord](WindDriver& d, int b)
         {
             chord(44, 9, 30)(d, b);
             if (b % 5 == 2)
                 d.add(juce::MidiMessage::controllerEvent(1, 1, 20 * (b % 7)), 60); // the wheel
         },
         40, 480},
        {"a rack swapped while voices sound", [](WindDriver& d) { pinWinds(d, 1, 8, 1); },
         [chord](WindDriver& d, int b)
         {
             chord(46, 6, 30)(d, b);
             if (b == 10)
             {
                 d.rack.patches[0] = vorl::test::makeFullPatch();
                 d.publish();
             }
             if (b == 20)
             {
                 d.rack.patches[0] = makeCyclePatch();
                 d.publish();
             }
         }},
    };
    for (const auto& c : cases)
        expectLanesMatchVoicesAlone(c);
}

TEST(WindLanes, SixtyFourVoicesInLanesNeverAllocate)
{
    WindDriver d;
    pinWinds(d, 1, 16, 4);
    for (int k = 0; k < 16; ++k)
        d.noteOn(40 + 2 * k, 100);
    d.render(256);

    vorl::test::AllocationScope scope;
    for (int i = 0; i < 20; ++i)
        d.render(256);
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
