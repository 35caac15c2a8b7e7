#include "controls/MidiLearn.h"
#include "patch/SynthParams.h"
#include "users/AppStats.h"

MidiLearn::ControllerTable::ControllerTable() noexcept
{
    for (auto& param : params)
        param.store (-1);
}

MidiLearn::ControllerTable MidiLearn::ccToParam;
std::atomic<bool> MidiLearn::isLearning { false };
std::atomic<int> MidiLearn::paramAwaitingCc { -1 };
std::function<void()> MidiLearn::onSaveFailed;

namespace
{
    bool isController (int cc) noexcept          { return cc >= 0 && cc < MidiLearn::numControllers; }
    bool isParameter (int index) noexcept        { return index >= 0 && index < SynthParams::numParams; }

    /** Stored-form changes from the audio thread, waiting for the message thread. */
    class StoreQueue : private juce::AsyncUpdater
    {
    public:
        bool push (int paramIndex, int cc) noexcept
        {
            const auto scope = fifo.write (1);

            if (scope.blockSize1 + scope.blockSize2 == 0)
                return false;

            changes[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = { paramIndex, cc };
            triggerAsyncUpdate();
            return true;
        }

        template <typename Apply>
        bool popAll (Apply&& apply)
        {
            bool any = false;

            while (fifo.getNumReady() > 0)
            {
                const auto scope = fifo.read (1);
                const auto& change = changes[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
                apply (change.first, change.second);
                any = true;
            }

            return any;
        }

        void clear()
        {
            fifo.reset();
            cancelPendingUpdate();
        }

    private:
        void handleAsyncUpdate() override  { MidiLearn::flushPendingStores(); }

        static constexpr int capacity = 64;
        juce::AbstractFifo fifo { capacity };
        std::array<std::pair<int, int>, capacity> changes {};
    };

    /** Made on the message thread (learning always starts from a menu there), so the audio
        thread only ever uses it. */
    StoreQueue& storeQueue()
    {
        static StoreQueue queue;
        return queue;
    }

    void applyToDocument (int paramIndex, int cc)
    {
        if (usersMasterXml == nullptr || ! isParameter (paramIndex))
            return;

        auto* assignments = StoreFiles::findChild (usersMasterXml.get(), "midiAssignments");

        if (assignments == nullptr)
            assignments = usersMasterXml->createNewChildElement ("midiAssignments");

        const auto& id = SynthParams::ids[(size_t) paramIndex];

        if (cc >= 0)
            assignments->setAttribute (id, cc);
        else
            assignments->removeAttribute (id);
    }

    bool saveDocument()
    {
        if (AppStats::saveUsersMaster())
            return true;

        if (MidiLearn::onSaveFailed)
            MidiLearn::onSaveFailed();

        return false;
    }

    /** A C-style integer: blanks, an optional sign, then digits; no leading number reads as 0.
        Saturates instead of overflowing, so a huge number can never wrap into a controller. */
    juce::int64 readStoredNumber (const juce::String& text)
    {
        auto p = text.getCharPointer();

        while (p.isWhitespace())
            ++p;

        const bool negative = *p == '-';

        if (*p == '-' || *p == '+')
            ++p;

        juce::int64 value = 0;

        while (p.isDigit() && value < 1000000)
        {
            value = value * 10 + (juce::int64) (*p - '0');
            ++p;
        }

        return negative ? -value : value;
    }
}

//==============================================================================
namespace
{
    void bindController (int cc, int param, bool store)
    {
        auto& table = MidiLearn::ccToParam;
        const auto old = table[cc].load();

        if (old >= 0)
        {
            for (auto& entry : table.params)
            {
                if (entry.load() == old)
                {
                    entry.store (-1);
                    break;
                }
            }

            if (store)
                MidiLearn::storeAssignment (old, -1);
        }

        // The parameter's earlier controller keeps driving it until the program restarts;
        // the stored form holds only the newest one.
        table[cc].store (param);

        if (store)
            MidiLearn::storeAssignment (param, cc);
    }
}

void MidiLearn::assignLearnedCc (int cc, bool store)
{
    if (isController (cc))
        bindController (cc, paramAwaitingCc.load(), store);

    isLearning.store (false);
}

void MidiLearn::learnIfWaiting (int cc)
{
    if (cc == 1 || ! isController (cc))
        return;

    const auto param = paramAwaitingCc.load();

    // exchange: exactly one controller message completes a learn
    if (param >= 0 && isLearning.exchange (false))
        bindController (cc, param, true);
}

int MidiLearn::paramForController (int cc) noexcept
{
    return isController (cc) ? ccToParam[cc].load() : -1;
}

bool MidiLearn::isBound (int paramIndex) noexcept
{
    for (auto& param : ccToParam.params)
        if (param.load() == paramIndex)
            return true;

    return false;
}

//==============================================================================
void MidiLearn::startLearning (int paramIndex)
{
    storeQueue();
    paramAwaitingCc.store (paramIndex);
    isLearning.store (true);
}

void MidiLearn::removeFirstBinding (int paramIndex)
{
    for (int cc = 0; cc < numControllers; ++cc)
    {
        if (ccToParam[cc].load() == paramIndex)
        {
            ccToParam[cc].store (-1);
            storeAssignment (paramIndex, -1);
            return;
        }
    }
}

juce::PopupMenu MidiLearn::createMenu (int paramIndex, int lockState)
{
    juce::PopupMenu menu;
    menu.addItem (1, isBound (paramIndex) ? TRANS ("Remove MIDI") : juce::String ("MIDI Learn"), lockState == 0, false);
    return menu;
}

void MidiLearn::showMenu (juce::Component& control, int paramIndex, int lockState)
{
    auto menu = createMenu (paramIndex, lockState);
    menu.setLookAndFeel (&control.getLookAndFeel());

    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                        [safeControl = juce::Component::SafePointer<juce::Component> (&control),
                         paramIndex, removing = isBound (paramIndex)] (int result)
                        {
                            if (safeControl != nullptr)
                                menuItemChosen (result, paramIndex, removing);
                        });
}

void MidiLearn::menuItemChosen (int result, int paramIndex, bool removing)
{
    if (result != 1)
        return;

    if (removing)
        removeFirstBinding (paramIndex);
    else
        startLearning (paramIndex);
}

//==============================================================================
bool MidiLearn::storeAssignment (int paramIndex, int cc)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || ! messageManager->isThisTheMessageThread())
        return storeQueue().push (paramIndex, cc);

    // What the audio thread queued happened first.
    storeQueue().popAll (applyToDocument);
    applyToDocument (paramIndex, cc);
    return saveDocument();
}

bool MidiLearn::flushPendingStores()
{
    if (! storeQueue().popAll (applyToDocument))
        return true;

    return saveDocument();
}

void MidiLearn::loadStoredAssignments()
{
    storeQueue();

    auto* assignments = StoreFiles::findChild (usersMasterXml.get(), "midiAssignments");

    if (assignments == nullptr)
        return;

    for (int i = 0; i < assignments->getNumAttributes(); ++i)
    {
        const auto cc = readStoredNumber (assignments->getAttributeValue (i));

        if (cc < 0 || cc >= numControllers)
            continue;

        paramAwaitingCc.store (SynthParams::indexFromId (assignments->getAttributeName (i)));
        isLearning.store (true);
        assignLearnedCc ((int) cc, false);
    }
}

void MidiLearn::reset()
{
    for (auto& param : ccToParam.params)
        param.store (-1);

    isLearning.store (false);
    paramAwaitingCc.store (-1);
    storeQueue().clear();
}
