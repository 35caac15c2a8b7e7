#include "engine/SynthAudioSourceLoader.h"
#include "engine/SynthAudioSource.h"
#include "engine/SynthAudioSourceHost.h"

SynthAudioSourceHost::SynthAudioSourceHost() = default;

SynthAudioSourceHost::~SynthAudioSourceHost()
{
    // Too late here: the derived host's keyboard state is already gone.
    jassert (audioSource == nullptr);
    deleteAudioSource();
}

void SynthAudioSourceHost::deleteAudioSource() noexcept
{
    loaded.store (false, std::memory_order_release);
    audioSource.reset();
}

void SynthAudioSourceHost::storeAudioSource (std::unique_ptr<SynthAudioSource> source) noexcept
{
    audioSource = std::move (source);
    loaded.store (audioSource != nullptr, std::memory_order_release);
}

//==============================================================================
SynthAudioSourceLoader::SynthAudioSourceLoader (SynthAudioSourceHost& owningHost)
    : juce::Thread ("SynthAudioSouce Loader"), host (owningHost)
{
}

SynthAudioSourceLoader::~SynthAudioSourceLoader()
{
    // Never killed: the build checks for this request between its steps.
    {
        const juce::ScopedLock handOver (handOverLock);
        signalThreadShouldExit();
    }

    waitForThreadToExit (-1);
}

void SynthAudioSourceLoader::run()
{
    auto source = SynthAudioSource::create (host.getDeviceSampleRate(), &host,
                                            SynthAudioSource::defaultClickFile(),
                                            [this] { return threadShouldExit(); });

    const juce::ScopedLock handOver (handOverLock);

    if (source != nullptr && ! threadShouldExit())
        host.storeAudioSource (std::move (source));
}
