#include "app/MainWindow.h"
#include "app/TopComponent.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "controls/TextUtilities.h"
#include "navigation/LessonPackBox.h"
#include "platform/Folders.h"
#include "platform/ServiceSettings.h"
#include "platform/XmlFiles.h"
#include "users/TranslationUtility.h"

#include <juce_analytics/juce_analytics.h>

using namespace ShellGlobals;

namespace
{
    /** The link and leave log beside the start-up log; each entry opens it anew. */
    juce::File linkLogFile()
    {
        return Folders::userDocuments().getChildFile ("Kelvora").getChildFile ("Log.txt");
    }

    std::unique_ptr<juce::FileLogger> openLinkLog (const juce::String& welcome)
    {
        linkLogFile().getParentDirectory().createDirectory();
        return std::make_unique<juce::FileLogger> (linkLogFile(), welcome);
    }

    constexpr const char* linkScheme = "kelvora://";

    juce::String bool01 (bool value) { return value ? "true" : "false"; }

    void showLessonNotFound (const juce::String& pack, const juce::String& level, const juce::String& lesson)
    {
        MyAlertWindow::show (0, juce::translate ("Lesson Not Found"), juce::translate ("Close"),
                             juce::translate ("Missing lesson: ") + pack + " -> " + level + " -> " + lesson, {}, nullptr);
    }

    /** The length of the well-formed UTF-8 sequence at `bytes` (RFC 3629: no overlong
        form, no surrogate, nothing past U+10FFFF), or 0 when it is not one. */
    int utf8SequenceLength (const juce::uint8* bytes, size_t available)
    {
        const auto lead = bytes[0];

        if (lead < 0x80)
            return 1;

        const int length = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3 : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;

        if (length == 0 || available < (size_t) length)
            return 0;

        auto codePoint = (juce::uint32) (lead & (0x7f >> length));

        for (int i = 1; i < length; ++i)
        {
            if ((bytes[i] & 0xc0) != 0x80)
                return 0;

            codePoint = (codePoint << 6) | (juce::uint32) (bytes[i] & 0x3f);
        }

        const juce::uint32 smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };

        if (codePoint < smallest[length] || (codePoint >= 0xd800 && codePoint <= 0xdfff) || codePoint > 0x10ffff)
            return 0;

        return length;
    }

    /** A link's value with its escapes resolved ("+" is a blank), as the framework
        resolves them. False when the bytes are not well-formed UTF-8, or hold a NUL or
        another control character, written or escaped: the framework would cut the text at
        a NUL and show the rest as the whole, and read a malformed sequence as some other
        character. `decoded` then holds the value without them, for the alert. */
    bool decodeLinkValue (const juce::String& raw, juce::String& decoded)
    {
        const auto text = raw.replaceCharacter ('+', ' ');
        const auto* bytes = text.toRawUTF8();
        const auto count = (int) text.getNumBytesAsUTF8();
        juce::MemoryOutputStream unescaped;

        const auto hex = [bytes] (int i) { return juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (juce::uint8) bytes[i]); };

        for (int i = 0; i < count; ++i)
        {
            auto c = (juce::uint8) bytes[i];

            if (c == '%' && i + 2 < count && hex (i + 1) >= 0 && hex (i + 2) >= 0)
            {
                c = (juce::uint8) ((hex (i + 1) << 4) + hex (i + 2));
                i += 2;
            }

            unescaped.writeByte ((char) c);
        }

        const auto* value = static_cast<const juce::uint8*> (unescaped.getData());
        const auto size = unescaped.getDataSize();
        juce::MemoryOutputStream out;
        bool clean = true;

        for (size_t i = 0; i < size;)
        {
            const auto length = utf8SequenceLength (value + i, size - i);

            if (length == 0 || (length == 1 && (value[i] < 0x20 || value[i] == 0x7f)))
            {
                clean = false;
                ++i;
                continue;
            }

            out.write (value + i, (size_t) length);
            i += (size_t) length;
        }

        decoded = juce::String::fromUTF8 (static_cast<const char*> (out.getData()), (int) out.getDataSize());
        return clean;
    }

    /** What a link may ask for as its screen: a quiz, a task or a challenge lesson. */
    bool isKnownModuleType (const juce::String& type)
    {
        return type.isEmpty() || type == "quiz" || type == "task" || type == "chal";
    }
}

//==============================================================================
void TopComponent::exitModule (const juce::String& question, std::function<void (bool)> continuation,
                               bool returnHome, bool homeFlag)
{
    if (currentModule == nullptr)
    {
        if (continuation)
            continuation (true);

        return;
    }

    const auto type = currentModuleType;
    juce::String reason;   // empty: nothing would be lost

    if (type == 1)
        returnHome = false;
    else if (type == 4 || type == 6 || bonusRoundActive)
        reason = {};
    else if (type == 2)
        reason = ! currentModule->isFinishShowing() && currentModule->isChallengeStarted()
                     ? "Your progress will be saved and you can resume later." : "";
    else if (type == 5)
        reason = "You will lose any unsaved settings";
    else if ((type == 3 || type == 7) && ! currentModule->isFinishShowing())
        reason = "You haven't finished so you'll have to start over.";

    if (reason.isEmpty())
    {
        leaveModule (std::move (continuation), type, returnHome, homeFlag);
        return;
    }

    currentModule->setKeyboardWantsFocus (false);

    juce::Component::SafePointer<TopComponent> self (this);
    MyAlertWindow::show (1, juce::translate (question), juce::translate ("Yes"), juce::translate (reason), juce::translate ("Cancel"),
                         [self, continuation, type, returnHome, homeFlag] (int result)
                         {
                             if (self == nullptr)
                                 return;

                             if (result == 1)
                                 self->leaveModule (continuation, type, returnHome, homeFlag);
                             else if (continuation)
                                 continuation (false);

                             if (self != nullptr && self->currentModule != nullptr)
                                 self->currentModule->setKeyboardWantsFocus (true);
                         });
}

void TopComponent::leaveModule (std::function<void (bool)> continuation, int moduleType, bool returnHome, bool homeFlag)
{
    headerStarsVisible = false;

    if (moduleType != 1 && analyticsAllowed)
    {
        auto& stats = *userStats;
        juce::StringPairArray parameters;

        if (moduleType == 6)
        {
            parameters.set ("pack", "Random Challenge");
            parameters.set ("name", "randomChallenge");
            parameters.set ("type", "chal");
        }
        else
        {
            parameters.set ("moduleType", juce::String (moduleType));
            parameters.set ("moduleName", currentModule != nullptr ? currentModule->getName() : juce::String());
            parameters.set ("pack", UserStats::getCurrentSection (stats.userXml.get()));
            parameters.set ("type", currentLessonElement != nullptr ? currentLessonElement->getStringAttribute ("type") : juce::String());
            parameters.set ("section", stats.lessonFolderPath);
            parameters.set ("name", stats.userXml != nullptr ? stats.userXml->getStringAttribute ("currentLesson") : juce::String());
            parameters.set ("moduleStarted", bool01 (currentModule != nullptr && currentModule->isChallengeStarted()));
            parameters.set ("moduleFinished", bool01 (currentModule != nullptr && currentModule->isFinishShowing()));
        }

        parameters.set ("dateAndTime", juce::Time::getCurrentTime().toISO8601 (true));

        if (moduleType == 5)
            juce::Analytics::getInstance()->logEvent ("leaveSynth", parameters);
        else
            stats.bufferEvent ("leaveLesson", parameters, "end");
    }

    bonusRoundActive = false;

    if (returnHome)
        launchModule (1, homeFlag, {});

    if (continuation)
        continuation (true);
}

//==============================================================================
juce::String TopComponent::linkInCommandLine (const juce::String& commandLine)
{
    // The framework quotes an argument that holds a blank.
    const auto text = commandLine.removeCharacters ("\"").trim();
    return text.startsWith (linkScheme) ? text : juce::String();
}

juce::URL TopComponent::linkFromText (const juce::String& text)
{
    return juce::URL::createWithoutParsing (text);
}

void TopComponent::processDeepLink (const juce::URL& link, bool replayed)
{
    // No lesson link comes near this; a longer one is somebody's doing and goes no further.
    if (const auto bytes = link.toString (true).getNumBytesAsUTF8(); bytes > maxLinkBytes)
    {
        log ("processDeepLink dropped a link of " + juce::String ((juce::int64) bytes) + " bytes");
        openLinkLog ("processDeepLink")->logMessage ("Deeplink Dropped: " + juce::String ((juce::int64) bytes) + " bytes");
        return;
    }

    log ("processDeepLink " + link.toString (true) + (replayed ? " (replayed)" : ""));

    auto linkLog = openLinkLog ("processDeepLink");

    // Read from the text, whether or not the link was parsed: a parsed link has already
    // cut a value at its escaped NUL.
    const auto text = link.toString (true);
    const auto address = text.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    const auto segment = address.fromLastOccurrenceOf ("/", false, false);

    if (userStats->userXml == nullptr)
    {
        pendingDeepLink = juce::URL (link);   // moved in: the framework's copy-assignment memcpys from null when there is no post data
        linkLog->logMessage ("Deeplink Pending " + segment);
        return;
    }

    linkLog->logMessage ("Deeplink Processing " + segment);

    // Keys ignore case and the last repeat wins; items without a key or a value drop.
    juce::StringPairArray parameters (true);
    bool unreadable = false;

    for (const auto& item : juce::StringArray::fromTokens (text.fromFirstOccurrenceOf ("?", false, false)
                                                               .upToFirstOccurrenceOf ("#", false, false), "&", {}))
    {
        const auto key = item.upToFirstOccurrenceOf ("=", false, false);
        const auto value = item.fromFirstOccurrenceOf ("=", false, false);

        if (key.isNotEmpty() && value.isNotEmpty())
        {
            juce::String decoded;
            unreadable = ! decodeLinkValue (value, decoded) || unreadable;
            parameters.set (key, decoded);
        }
    }

    // Only a link that starts with the scheme is ours ("javascript:kelvora://..." is not).
    const auto action = address.startsWith (linkScheme)
                            ? address.fromFirstOccurrenceOf (linkScheme, false, false).upToFirstOccurrenceOf ("?", false, false)
                            : juce::String();

    if (action != "lesson")
        return;

    // A link that could only open something other than what it names changes nothing.
    if (unreadable || ! isKnownModuleType (parameters["moduleType"]))
    {
        linkLog->logMessage (juce::String ("Deeplink Refused: ") + (unreadable ? "a control character or malformed UTF-8 in a value"
                                                                               : "an unknown moduleType"));
        showLessonNotFound (parameters["lessonPack"], parameters["level"], parameters["lesson"]);
        return;
    }

    juce::Component::SafePointer<TopComponent> self (this);
    linkAnswerPending = true;
    exitModule (juce::translate ("Are you sure you want to launch this lesson?"), [self, replayed, parameters] (bool left)
    {
        if (self == nullptr)
            return;

        self->linkAnswerPending = false;
        self->openLinkedLesson (parameters, replayed, left);
    }, false, true);
}

void TopComponent::openLinkedLesson (const juce::StringPairArray& parameters, bool replayed, bool left)
{
    const auto pack = parameters["lessonPack"];

    if (headerScoreStars >= 0.0f)
        resetScoreDisplay();

    if (! left)
        return;

    auto& stats = *userStats;

    if (stats.userXml == nullptr)
        return;

    // Only an installed pack is switched to; any other name never reaches a path. The
    // lesson is looked for in it just before the switch (a Remakes switch may wait for
    // the pack's check): a link that finds no lesson leaves the learner in their pack.
    if (pack != UserStats::getCurrentSection (stats.userXml.get())
        && (pack == "Remakes" || UserStats::isPackLoaded (stats.userXml.get(), pack)))
    {
        juce::Component::SafePointer<TopComponent> self (this);
        lessonPackBox->loadLessonPack (pack, false, ! replayed, [self, parameters] (bool)
        {
            if (self != nullptr)
                self->openLinkedLessonInPack (parameters);
        },
        [self, parameters]
        {
            if (self == nullptr)
                return false;

            const auto p = parameters["lessonPack"], level = parameters["level"], lesson = parameters["lesson"];

            if (self->userStats->packHoldsLesson (p, level, lesson, parameters["moduleType"]))
                return true;

            showLessonNotFound (p, level, lesson);
            return false;
        });
        return;
    }

    openLinkedLessonInPack (parameters);
}

void TopComponent::openLinkedLessonInPack (const juce::StringPairArray& parameters)
{
    const auto pack = parameters["lessonPack"];
    const auto level = parameters["level"];
    const auto lesson = parameters["lesson"];
    const auto moduleType = parameters["moduleType"];
    auto& stats = *userStats;

    if (stats.userXml == nullptr)
        return;

    // A lesson of another kind than the link says would be opened on a screen that
    // cannot read it, after the launch had unlocked it: nothing is touched.
    if (const auto* found = stats.findLesson (level, lesson).second; found != nullptr && ! UserStats::isLessonOfType (*found, moduleType))
    {
        log ("openLinkedLesson " + level + " / " + lesson + " is not of the type " + moduleType);
        showLessonNotFound (pack, level, lesson);
        return;
    }

    if (stats.setCurrentLevelAndLesson (level, lesson))
    {
        auto typeText = moduleType;

        if (typeText.isEmpty())
        {
            if (lesson.contains ("Quiz"))
                typeText = "quiz";
            else if (lesson.contains ("On Your Own"))
                typeText = "task";
            else if (pack != "The Orlimar" && pack != "Remakes")
                typeText = "task";
        }

        const ModuleType type = typeText == "quiz" ? 3 : typeText == "task" ? 4 : 2;
        log ("openLinkedLesson " + level + " / " + lesson + " as screen " + juce::String (type));
        launchModule (type, true, {});
        return;
    }

    if (UserStats::isPackLoaded (stats.userXml.get(), pack))
    {
        showLessonNotFound (pack, level, lesson);
        return;
    }

    requestPackNames (parameters);
}

void TopComponent::requestPackNames (const juce::StringPairArray& parameters)
{
    const auto site = ServiceSettings::address (ServiceSettings::productSite);

    // Without a configured site there is nobody to ask.
    if (site.isEmpty())
    {
        packNamesAnswered ({}, parameters);
        return;
    }

    packListRequest = std::make_unique<PackListRequest> (site, [this, parameters] (const juce::String& answer)
    {
        packListRequest = nullptr;

        // The program is on its way out: nobody is left to answer an offer.
        if (mainWindow != nullptr && mainWindow->isQuitting())
        {
            log ("requestPackNames: the answer came during the quit and was dropped");
            return;
        }

        packNamesAnswered (answer, parameters);
    });
}

void TopComponent::packNamesAnswered (const juce::String& answer, const juce::StringPairArray& parameters)
{
    const auto pack = parameters["lessonPack"];

    if (answer == "error")
        MyAlertWindow::show (0, juce::translate ("There was a problem obtaining the download info"), juce::translate ("Close"),
                             wrapTextToLength (juce::translate ("Please try again. If it continues to fail, contact "
                                                                + ServiceSettings::value (ServiceSettings::supportEmail)), 42),
                             {}, nullptr);

    juce::StringArray names;
    const auto parsed = XmlFiles::parseText (answer, PackListRequest::maxBytes);

    if (parsed.ok() && parsed.xml->hasTagName ("download"))
        for (auto* item : parsed.xml->getChildWithTagNameIterator ("item"))
            if (item->hasAttribute ("name"))
                names.add (item->getStringAttribute ("name"));

    if (names.contains (pack))
        offerPackDownload (pack);
    else
        showLessonNotFound (pack, parameters["level"], parameters["lesson"]);
}

void TopComponent::offerPackDownload (const juce::String& pack)
{
    const auto title = getCurrentLanguage() == "Japanese" ? pack + juce::translate ("Please download lesson pack")
                                                          : "Please download " + pack + " lesson pack";

    juce::Component::SafePointer<TopComponent> self (this);
    MyAlertWindow::show (1, title, juce::translate ("Yes"), juce::translate ("Would you like to download it now?"),
                         juce::translate ("Cancel"), [self, pack] (int result)
                         {
                             if (result == 1 && self != nullptr)
                                 self->requestLessonPackDownloadInfo (true, pack);
                         });
}

void TopComponent::processPendingDeepLink()
{
    auto linkLog = openLinkLog ("processPendingDeepLink()");

    if (pendingDeepLink.isEmpty())
        return;

    linkLog->logMessage ("pendingDeepLink not empty");
    linkLog = nullptr;

    const auto link = pendingDeepLink;
    processDeepLink (link, true);
    pendingDeepLink = juce::URL();
}

void TopComponent::greetUser()
{
    if (! userGreeted)
    {
        setStatusText (juce::translate ("Hi ") + userStats->userName + "!", false, false);
        userGreeted = true;
        return;
    }

    setStatusText (juce::translate (UserStats::getCurrentSection (userStats->userXml.get())), true, false);
}
