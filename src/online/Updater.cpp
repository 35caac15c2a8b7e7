#include "online/Updater.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "online/PackRecord.h"
#include "platform/WebPages.h"
#include "platform/XmlFiles.h"
#include "users/AppStats.h"
#include "users/TranslationUtility.h"

namespace
{
    std::unique_ptr<juce::XmlElement> readRecord()
    {
        return XmlFiles::parse (RecordStore::getLocalDownloadRecordFile());
    }

    juce::Font noteFont (UpdateChecks::NoteRun::Style style, float s)
    {
        switch (style)
        {
            case UpdateChecks::NoteRun::Style::bold:    return getStyleTypeface ("bold", true).withHeight (15.0f * s);
            case UpdateChecks::NoteRun::Style::light15: return getStyleTypeface ("light", true).withHeight (15.0f * s);
            case UpdateChecks::NoteRun::Style::light13: break;
        }

        return getStyleTypeface ("light", true).withHeight (13.0f * s);
    }
}

//==============================================================================
UpdateReleaseNotes::UpdateReleaseNotes (const juce::String& typeToShow, const juce::XmlElement* infoToShow,
                                        const UpdateChecks::Announcement& announced)
    : type (typeToShow), info (infoToShow), announcement (announced)
{
}

std::vector<UpdateChecks::NoteRun> UpdateReleaseNotes::getRuns() const
{
    if (type == "app")
        return UpdateChecks::appNotes (info, version, UpdateChecks::platformToken, getLanguageCode());

    return UpdateChecks::packNotes (info, announcement, getLanguageCode());
}

int UpdateReleaseNotes::getNumLines()
{
    lineCount = type == "app" ? UpdateChecks::countAppLines (info, version, UpdateChecks::platformToken)
                              : UpdateChecks::countPackLines (info, announcement);
    return lineCount;
}

void UpdateReleaseNotes::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;

    if (lineCount == 0)
        getNumLines();

    juce::AttributedString text;
    text.setLineSpacing (2.0f);
    text.setJustification (juce::Justification::left);
    text.setWordWrap (juce::AttributedString::byWord);

    for (const auto& run : getRuns())
        text.append (run.text, noteFont (run.style, s), juce::Colour (0xaaffffff));

    text.draw (g, { 20.0f * s, 10.0f * s, (float) getWidth() - 92.0f * s, 15.0f * s * (float) lineCount });
}

void UpdateReleaseNotes::resized()
{
    if (lineCount == 0)
        getNumLines();

    const auto s = ShellGlobals::uiScale;
    const auto width = getParentComponent() != nullptr ? getParentComponent()->getWidth() : getWidth();
    const auto height = (int) (20.0f * s + 15.0f * s * (float) lineCount);

    if (width != getWidth() || height != getHeight())
        setBounds (getX(), getY(), width, height);
}

//==============================================================================
Updater::Updater (const juce::String& typeToShow, bool fromMenu, Inputs in)
    : type (typeToShow),
      info (in.info != nullptr ? std::make_unique<juce::XmlElement> (*in.info) : nullptr),
      inputs (std::move (in))
{
    inputs.info = info.get();
    viewport.getVerticalScrollBar().setName ("updateScrollbar");
    viewport.setScrollBarsShown (true, false);

    if (type == "app")
    {
        const auto check = UpdateChecks::checkApp (inputs.info, 0, 0, true, inputs.token);
        newestAppVersion = check.newestVersion;
    }
    else
    {
        const auto record = readRecord();
        announcement = UpdateChecks::announcePacks (inputs.info, record.get(), inputs.serverPackVersions, fromMenu);
    }

    notes = new UpdateReleaseNotes (type, inputs.info, announcement);

    if (type == "app")
        notes->version = newestAppVersion.isNotEmpty() ? newestAppVersion : juce::String ("0");

    viewport.setViewedComponent (notes, true);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    addAndMakeVisible (viewport);

    if (type == "app")
    {
        installerURL = UpdateChecks::installerUrl (inputs.installerSite, inputs.token, AppStats::getMajorVersion(), inputs.email);

        const auto makeLink = [this] (const juce::String& text, const juce::String& address)
        {
            auto link = std::make_unique<juce::HyperlinkButton> (text, juce::URL());
            link->setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xaaffffff));
            link->setMouseClickGrabsKeyboardFocus (false);
            // Pages open only through the program's one browser opener.
            link->onClick = [address] { WebPages::open (address); };
            addAndMakeVisible (*link);
            return link;
        };

        releaseHistoryLink = makeLink (juce::translate ("See full release history"),
                                       localiseWebAddress (inputs.releaseHistoryAddress));
        releaseHistoryLink->setVisible (inputs.releaseHistoryAddress.isNotEmpty());
        installerLink = makeLink (juce::translate ("Download fail? Click here."), installerURL + "&backup=true");
    }

    const bool app = type == "app";
    skipButton = makeButton ("closeButton", app ? "Skip This Version" : "Skip Updates");
    remindButton = makeButton ("remindButton", "Remind Me Later");
    downloadButton = makeButton ("updateButton", app ? "Download Update" : "Downloads...");
    downloadButton->setHighlighted (true);

    setAlwaysOnTop (true);
}

Updater::~Updater()
{
    viewport.setViewedComponent (nullptr, true);
}

std::unique_ptr<ButtonKelvora> Updater::makeButton (const juce::String& name, const juce::String& text)
{
    auto button = std::make_unique<ButtonKelvora> (name, 4, this, juce::translate (text), 36,
                                                   juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da));
    button->font = getStyleTypeface ("bold", true);
    button->fontHeight = 13.0f;
    button->setMouseClickGrabsKeyboardFocus (false);
    button->addListener (this);
    addAndMakeVisible (*button);
    return button;
}

void Updater::setLastUpdateNotificationVersion (int number)
{
    if (usersMasterXml == nullptr)
        return;

    usersMasterXml->setAttribute ("lastUpdateNotificationVersion", number);
    AppStats::saveUsersMaster();
}

void Updater::updateNewPackTracker (const juce::String& operation)
{
    // One record in memory at a time: a second copy's save would be overwritten by the first's.
    if (auto* shared = inputs.openRecord ? inputs.openRecord() : nullptr; shared != nullptr && shared->root != nullptr)
    {
        const juce::ScopedLock sl (shared->lock);
        UpdateChecks::updateTracker (*shared->root, announcement, operation, [shared] { shared->save(); });
        return;
    }

    auto store = RecordStore::open();

    if (store == nullptr || store->root == nullptr)
        return;

    const juce::ScopedLock sl (store->lock);
    UpdateChecks::updateTracker (*store->root, announcement, operation, [&store] { store->save(); });
}

void Updater::buttonClicked (juce::Button* button)
{
    const bool app = type == "app";
    int result = 0;

    if (button == skipButton.get())
    {
        if (app)
            setLastUpdateNotificationVersion (inputs.newestAppVersionNumber);
        else
            updateNewPackTracker ("add");

        result = 0;
    }
    else if (button == remindButton.get())
    {
        if (app)
            setLastUpdateNotificationVersion (0);
        else
            updateNewPackTracker ("remove");

        result = 1;
    }
    else if (button == downloadButton.get())
    {
        if (app)
            WebPages::open (installerURL);

        result = 2;
    }
    else
    {
        return;
    }

    setVisible (false);

    // The callback deletes the popup: nothing of it is touched afterwards.
    if (auto callback = resultCallback)
        callback (result);
}

void Updater::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const bool app = type == "app";

    g.setGradientFill ({ juce::Colour (0xff495156), 0.0f, 0.0f, juce::Colour (0xff3c4348), 0.0f, h, false });
    g.fillAll();
    g.setColour (juce::Colour (0xff282c2f));
    g.fillRect (0.0f, 0.0f, w, 50.0f * s);

    g.setColour (juce::Colours::white);
    const auto line = [&] (const juce::String& text, const char* style, float height, float y)
    {
        g.setFont (getStyleTypeface (style, true).withHeight (height * s));
        g.drawText (text, juce::Rectangle<float> (28.0f * s, y * s, w, height * s), juce::Justification::centredLeft, true);
    };

    line (juce::translate (app ? "Update Kelvora" : "Update Lesson Packs"), "bold", 19.5f, 18.0f);
    line (juce::translate (app ? "A new version of Kelvora is available!"
                               : "There are one or more Lesson Pack updates available."), "bold", 16.0f, 60.0f);

    if (app)
        line (juce::translate ("Kelvora [x] is now available. You have [y]. Would you like to update?")
                  .replace ("[x]", newestAppVersion)
                  .replace ("[y]", AppStats::getVersionString()),
              "light", 14.0f, 90.0f);

    line (juce::translate ("Release Notes") + ":", "bold", 14.0f, 120.0f);

    g.setColour (juce::Colour (0xff2e3337));
    g.fillRect (28.0f * s, 140.0f * s, w - 56.0f * s, h - 230.0f * s);
}

void Updater::resized()
{
    const auto s = ShellGlobals::uiScale;
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto bottom = 140.0f * s + (h - 230.0f * s);
    const auto bw = 120.0f * s;

    viewport.setBounds ((int) (28.0f * s), (int) (140.0f * s), (int) (w - 56.0f * s), (int) (h - 230.0f * s));
    viewport.setScrollBarThickness (juce::jmax (1, (int) (5.0f * s)));
    notes->resized();

    for (auto* link : { releaseHistoryLink.get(), installerLink.get() })
        if (link != nullptr)
            link->setFont (getStyleTypeface ("light", true).withHeight ((link == installerLink.get() ? 12.0f : 14.0f) * s),
                           true, juce::Justification::centredLeft);

    if (releaseHistoryLink != nullptr)
        releaseHistoryLink->setBounds ((int) (28.0f * s), (int) (bottom + 7.0f * s), (int) bw, (int) (15.0f * s));

    skipButton->setBounds ((int) (28.0f * s), (int) (bottom + 30.0f * s), (int) bw, (int) (32.0f * s));
    downloadButton->setBounds ((int) (w - 28.0f * s - bw), (int) (bottom + 30.0f * s), (int) bw, (int) (32.0f * s));
    remindButton->setBounds ((int) ((float) downloadButton->getX() - bw - 10.0f * s), (int) (bottom + 30.0f * s),
                             (int) bw, (int) (32.0f * s));

    if (installerLink != nullptr)
        installerLink->setBounds (downloadButton->getX(), (int) ((float) downloadButton->getBottom() + 5.0f * s),
                                  (int) bw, (int) (15.0f * s));
}
