// The editor's frame: construction and destruction order, the window's size
// rules, the Content's scaling, the settings file and the choice of display.

#include "ui/editor/KarvelinEditor.h"

#include <KarvelinFonts.h>

#include <cmath>
#include <limits>

namespace vorl::fit
{

juce::Rectangle<int> freeAreaAmong(const juce::Array<juce::Displays::Display>& displays,
                                   const juce::Rectangle<int>* bounds, juce::Point<int> mouse,
                                   const juce::Displays::Display* primary)
{
    const juce::Displays::Display* chosen = nullptr;

    if (bounds != nullptr && !displays.isEmpty())
    {
        // The most overlapped display; `>=` hands a tie (and no overlap at
        // all) to the later one.
        long long best = -1;
        for (const auto& d : displays)
        {
            const auto meet = bounds->getIntersection(d.totalArea);
            const long long score = static_cast<long long>(meet.getWidth()) * meet.getHeight();
            if (score >= best)
            {
                best = score;
                chosen = &d;
            }
        }
    }
    else
    {
        for (const auto& d : displays)
            if (d.totalArea.contains(mouse))
            {
                chosen = &d;
                break;
            }

        if (chosen == nullptr)
        {
            double best = std::numeric_limits<double>::infinity();
            for (const auto& d : displays)
            {
                const double dist = d.totalArea.toDouble().getCentre().getDistanceFrom(mouse.toDouble());
                if (dist <= best)
                {
                    best = dist;
                    chosen = &d;
                }
            }
        }
    }

    if (chosen == nullptr)
        chosen = primary;
    return chosen != nullptr ? chosen->userArea : juce::Rectangle<int>{};
}

juce::Rectangle<int> freeArea(const juce::Component* component)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    juce::Rectangle<int> bounds;
    const bool showing = component != nullptr && component->isShowing();
    if (showing)
        bounds = component->getScreenBounds();
    const auto mouse = juce::Desktop::getMousePosition();
    return freeAreaAmong(displays.displays, showing ? &bounds : nullptr, mouse, displays.getPrimaryDisplay());
}

} // namespace vorl::fit

namespace
{
constexpr auto kSkinKey = "skin";
constexpr auto kScaleKey = "scale";
} // namespace

void VorlKarvelinEditor::install()
{
    VorlKarvelinProcessor::editorMaker.store([](VorlKarvelinProcessor& p) -> juce::AudioProcessorEditor*
                                             { return new VorlKarvelinEditor(p); });
}

VorlKarvelinEditor::VorlKarvelinEditor(VorlKarvelinProcessor& p) : juce::AudioProcessorEditor(p), processor(p)
{
    // 1. The look, here and for menus, alert windows and tooltips outside
    // the editor, with the embedded Saira Condensed SemiBold as its face.
    lookAndFeel.setDefaultSansSerifTypeface(juce::Typeface::createSystemTypefaceFor(
        vorl::fonts::SairaCondensedSemiBold_ttf,
        static_cast<size_t>(vorl::fonts::SairaCondensedSemiBold_ttfSize)));
    lookAndFeel.applyColours();
    setLookAndFeel(&lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);

    // 2, 3. The design surface, and the tooltip window on the editor itself.
    addAndMakeVisible(content);
    tooltipWindow.setName("tooltip");
    addAndMakeVisible(tooltipWindow);

    // 4, 5. The top bar and the thanks spot; the processor's status texts
    // and lane requests reach the editor from here on.
    buildTopBar();

    // 6, 7. The settings file and the skin it keeps.
    settings = std::make_unique<juce::PropertiesFile>(settingsOptions());
    int skin = settings->getIntValue(kSkinKey, kDefaultSkin);
    if (skin != 0 && skin != 1 && skin != 3)
        skin = kDefaultSkin;
    vorl::karvelin::currentSkin() = skin;
    lookAndFeel.applyColours();

    // 8. THE KARVELIN's view and the step keys.
    buildViews();

    // 9. THE KARVELIN page.
    buildKarvelinPage();

    // 10. The layer chips and the wind pages; the processor's repaint
    // request is installed there.
    buildLayers();

    // 11. The first lane, then the page the processor remembers.
    showLane(shownLane);
    showPage(processor.shownPage);

    // 12 .. 14. Resizable by the host and by the corner, within limits, at
    // the design's ratio.
    setResizable(true, true);
    setResizeLimits(kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio(static_cast<double>(kWidth) / kHeight);

    // 15, 16. Every click on every control reaches the editor; key commands too.
    addMouseListener(this, true);
    setWantsKeyboardFocus(true);

    // 17 .. 19. The opening size.
    setSize(kWidth, kHeight);
    const float stored = settings != nullptr
                             ? static_cast<float>(settings->getDoubleValue(kScaleKey, kDefaultScale))
                             : kDefaultScale;
    const float s = openingScale(stored, vorl::fit::freeArea(this));
    setSize(juce::roundToInt(static_cast<float>(kWidth) * s),
            juce::roundToInt(static_cast<float>(kHeight) * s));

    // 20.
    startTimer(kTimerMs);
}

VorlKarvelinEditor::~VorlKarvelinEditor()
{
    // From here on the processor cannot reach the editor.
    processor.onSay = nullptr;
    processor.onShowLane = nullptr;
    processor.onRepaint = nullptr;

    // The viewport lets go of the rack view, which is a member of its own.
    rackViewport.setViewedComponent(nullptr, false);

    // The attachments listen to controls declared after them (the wind
    // pages' controls), so they go first, while every control still exists.
    sliderAttachments.clear();
    buttonAttachments.clear();
    comboAttachments.clear();

    // Nothing may draw through the look-and-feel once it is gone.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
    removeMouseListener(this);
}

juce::PropertiesFile::Options VorlKarvelinEditor::settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "VORL KARVELIN";
    options.filenameSuffix = "settings";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = ".VORL KARVELIN/Keloran Works";
#else
    options.folderName = "Keloran Works";
#endif
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

float VorlKarvelinEditor::openingScale(float stored, juce::Rectangle<int> free)
{
    // NaN would pass both comparisons below and reach the rounding of the
    // window size; infinity is no size either.
    float s = std::isfinite(stored) ? stored : kDefaultScale;
    if (s < kMinScale)
        s = kMinScale;
    else
        s = std::min(s, kMaxScale);

    if (free.getWidth() >= 1 && free.getHeight() >= 1)
    {
        const float byHeight = (static_cast<float>(free.getHeight()) - 64.0f) / static_cast<float>(kHeight);
        const float byWidth = (static_cast<float>(free.getWidth()) - 16.0f) / static_cast<float>(kWidth);
        s = std::max(kMinScale, std::min({s, byHeight, byWidth}));
    }
    return s;
}

juce::AffineTransform VorlKarvelinEditor::contentTransform(int w, int h)
{
    float s = 1.0f;
    if (w >= 1 && h >= 1)
        s = std::min(static_cast<float>(h) / static_cast<float>(kHeight),
                     static_cast<float>(w) / static_cast<float>(kWidth));
    const float tx = std::floor((static_cast<float>(w) - static_cast<float>(kWidth) * s) * 0.5f);
    const float ty = std::floor((static_cast<float>(h) - static_cast<float>(kHeight) * s) * 0.5f);
    return juce::AffineTransform::scale(s).translated(tx, ty);
}

void VorlKarvelinEditor::paint(juce::Graphics& g)
{
    g.fillAll(vorl::karvelin::getPalette(static_cast<vorl::karvelin::Skin>(vorl::karvelin::currentSkin()))
                  .background);
}

void VorlKarvelinEditor::resized()
{
    content.setBounds(0, 0, kWidth, kHeight);
    content.setTransform(contentTransform(getWidth(), getHeight()));
}
