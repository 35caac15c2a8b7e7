// Every change to a learner's progress rewrites the whole file on the message
// thread: how long that takes for a full core pack plus a Remakes record.
#include "users/UserStats.h"

#include <benchmark/benchmark.h>

namespace
{
    std::unique_ptr<juce::XmlElement> fullUserTree()
    {
        auto root = std::make_unique<juce::XmlElement> ("props");
        root->setAttribute ("username", "Bench");
        root->setAttribute ("currentSection", "The Orlimar");
        auto* section = root->createNewChildElement ("master")->createNewChildElement ("section");
        section->setAttribute ("name", "The Orlimar");

        for (int level = 1; level <= 33; ++level)
        {
            auto* levelElement = section->createNewChildElement ("level");
            levelElement->setAttribute ("name", juce::String (level) + ". Level " + juce::String (level));
            levelElement->setAttribute ("path", juce::String (level).paddedLeft ('0', 2) + " Level");
            levelElement->setAttribute ("id", level * 100);

            for (int lesson = 1; lesson <= 9; ++lesson)
            {
                auto* lessonElement = levelElement->createNewChildElement ("lesson");
                lessonElement->setAttribute ("name", "Lesson " + juce::String (level) + "-" + juce::String (lesson));
                lessonElement->setAttribute ("path", juce::String (lesson).paddedLeft ('0', 2) + " Lesson");
                lessonElement->setAttribute ("type", lesson == 9 ? "task" : "chal");
                lessonElement->setAttribute ("finished", level < 20 ? "true" : "false");
                lessonElement->setAttribute ("ul", level < 21 ? "true" : "false");
                lessonElement->setAttribute ("score", level < 20 ? 3 : 0);
                lessonElement->setAttribute ("id", lesson * 100);
            }
        }

        auto* remakes = root->createNewChildElement ("masterRemakes")->createNewChildElement ("Master")
                            ->createNewChildElement ("section")->createNewChildElement ("level");

        for (int i = 0; i < 150; ++i)
            remakes->createNewChildElement ("lesson")->setAttribute ("name", "Remake " + juce::String (i));

        return root;
    }
}

static void BM_SaveFullUserFile (benchmark::State& state)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("bench", ".syn");
    UserStats store;
    store.setUserFile (file);
    store.userXml = fullUserTree();
    store.resetPointers();

    for (auto _ : state)
        benchmark::DoNotOptimize (store.save());

    state.SetLabel ((juce::String (file.getSize() / 1024) + " KB").toStdString());
    file.deleteFile();
}
BENCHMARK (BM_SaveFullUserFile)->Unit (benchmark::kMillisecond);

static void BM_ReadFullUserFile (benchmark::State& state)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("bench", ".syn");
    fullUserTree()->writeTo (file);
    UserStats store;
    store.setUserFile (file);

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (store.readUserFile());
        store.resetPointers();
    }

    file.deleteFile();
}
BENCHMARK (BM_ReadFullUserFile)->Unit (benchmark::kMillisecond);
