#pragma once

#include "users/StoreTestSupport.h"

#include <functional>

/** A copy of the learner's progress file, changed by `prepare` first if given, loaded as
    the current user for one test. */
struct CurrentLearner
{
    explicit CurrentLearner (const std::function<void (juce::XmlElement& root)>& prepare = {})
    {
        if (prepare)
        {
            auto xml = juce::parseXML (file);
            prepare (*xml);
            xml->writeTo (file);
        }

        StoreTest::loadUser (store, file);
        currentUserStats = &store;
    }

    ~CurrentLearner()  { currentUserStats = nullptr; }

    std::unique_ptr<juce::XmlElement> fileOnDisk() const  { return juce::parseXML (file); }

    StoreTest::IsolatedStores stores;
    juce::File file = StoreTest::copyFixture ("learner.syn", stores.file ("Ann.syn"));
    UserStats store;
};
