#include "app/TopComponent.h"
#include "controls/FileChoosers.h"
#include "controls/MyAlertWindow.h"
#include "controls/ServiceAlert.h"
#include "panel/PresetBox.h"
#include "platform/ServiceSettings.h"
#include "platform/WebPages.h"

namespace
{
    /** The record of a lesson opened from a folder, found by the folder's exact name;
        made (and saved) the first time. */
    juce::XmlElement* findOrAddExpansion (UserStats& stats, const juce::String& folderName)
    {
        auto& root = *stats.userXml;
        auto* expansions = root.getChildByName ("lessonExpansions");
        const bool created = expansions == nullptr;

        if (created)
            expansions = root.createNewChildElement ("lessonExpansions");

        auto* record = expansions->getChildByAttribute ("name", folderName);
        const bool added = record == nullptr;

        if (added)
        {
            record = expansions->createNewChildElement ("expansion");
            record->setAttribute ("name", folderName);
            record->setAttribute ("type", "chal");
            record->setAttribute ("score", "0");
            record->setAttribute ("ul", "true");
            record->setAttribute ("finished", "0");
        }

        if (created || added)
            stats.save();

        return record;
    }
}

void TopComponent::launchLessonFromFile()
{
    auto& stats = *userStats;

    if (stats.userXml == nullptr)
        return;

    juce::Component::SafePointer<TopComponent> self (this);

    const auto confirmAndChoose = [self]
    {
        if (self == nullptr)
            return;

        self->exitModule (juce::translate ("Are you sure you want to open a new lesson?"), [self] (bool left)
        {
            if (self == nullptr)
                return;

            if (left)
                self->chooseLessonFolder();

            self->repaint();
        }, true, true);
    };

    if (stats.userXml->getStringAttribute ("openLessonInformed") == "true")
    {
        confirmAndChoose();
        return;
    }

    stats.userXml->setAttribute ("openLessonInformed", "true");

    if (! stats.save())
        reportSaveFailure (stats.userFile);

    // Without a product site there is no address to name; "See List" then says why.
    const auto site = ServiceSettings::address (ServiceSettings::productSite);
    const auto pointer = site.isEmpty() ? juce::String()
                                        : juce::translate ("See a full list of available lessons at ") + site + "/more-lessons.";

    MyAlertWindow::show (1, juce::translate ("Want More Lessons?"), juce::translate ("Open Lesson..."), pointer,
                         juce::translate ("See List"),
                         [confirmAndChoose, site] (int result)
                         {
                             if (result == 1)
                                 confirmAndChoose();
                             else if (site.isEmpty())
                                 ServiceAlert::show (ServiceSettings::productSite);
                             else
                                 WebPages::open (makeCampaignUrl (site + "/more-lessons", "popup_open_lesson", "learn_more"));
                         });
}

void TopComponent::chooseLessonFolder()
{
    FileChoosers::Request request;
    request.kind = FileChoosers::Request::Kind::chooseFolder;
    request.title = juce::translate ("Choose a Lesson Folder");
    request.start = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    juce::Component::SafePointer<TopComponent> self (this);
    FileChoosers::choose (request, [self] (const juce::File& folder)
    {
        const auto path = folder.getFullPathName();

        if (self == nullptr || path.isEmpty() || self->userStats->userXml == nullptr)
            return;

        auto& stats = *self->userStats;
        currentLessonElement = findOrAddExpansion (stats, path.fromLastOccurrenceOf ("/", false, false));
        self->launchModule (7, false, folder);
    });
}
