#include "video/VLCComponent.h"

#include "platform/Folders.h"
#include "video/Mp4PictureSize.h"
#include "video/VlcArguments.h"

#include <vlc/vlc.h>

#include <cstdlib>

juce::StringArray VLCComponent::extraArguments;

namespace
{
    const libvlc_event_type_t playerEventTypes[] { libvlc_MediaPlayerPositionChanged, libvlc_MediaPlayerPlaying,
                                                   libvlc_MediaPlayerStopped, libvlc_MediaPlayerPaused,
                                                   libvlc_MediaPlayerEndReached, libvlc_MediaPlayerEncounteredError };

    /** libvlc unloads its plug-ins with its last instance, and what they still hold then
        looks lost to the leak checker, which can no longer say whose it was. One idle
        instance kept for the program's life keeps them loaded (and spares each later
        player the loading). */
    void keepPluginsLoaded (int argc, const char* const* argv)
    {
        static libvlc_instance_t* const keeper = libvlc_new (argc, argv);
        juce::ignoreUnused (keeper);
    }
}

VLCComponent::VLCComponent()
    : overlay ("playOverlayButton", 5, this, {}, 33, juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da))
{
    setName ("VLCComponent");
    setOpaque (true);

    if (VlcArguments::PlatformRules::current().setsPluginPath)
        ::setenv ("VLC_PLUGIN_PATH", VlcArguments::bundledPluginFolder().getFullPathName().toRawUTF8(), 1);

    overlay.addListener (this);
    overlay.setMouseClickGrabsKeyboardFocus (false);
    overlay.setWantsKeyboardFocus (false);
    overlay.setIconMargins (100.0f, 100.0f, 0.0f, 0.0f);
    addAndMakeVisible (overlay);

    setSize (646, 456);
}

VLCComponent::~VLCComponent()
{
    listener = nullptr;
    releaseInstance();
    cancelPendingUpdate();
}

juce::File VLCComponent::logFile()
{
    return Folders::userDocuments().getChildFile ("Kelvora").getChildFile ("VLCLog.txt");
}

//==============================================================================
void VLCComponent::detachMediaEvents()
{
    if (mediaEvents != nullptr)
        libvlc_event_detach (mediaEvents, libvlc_MediaParsedChanged, handleVlcEvent, this);

    mediaEvents = nullptr;
}

void VLCComponent::releaseInstance()
{
    // Events first, so nothing reports the stop; libvlc's stop then ends the video
    // thread, after which no frame callback can run.
    detachMediaEvents();

    if (playerEvents != nullptr)
        for (auto type : playerEventTypes)
            libvlc_event_detach (playerEvents, type, handleVlcEvent, this);

    playerEvents = nullptr;

    if (player != nullptr)
    {
        libvlc_media_player_stop (player);
        libvlc_media_player_release (player);
    }

    player = nullptr;
    media = nullptr;
    mediaLoaded = false;

    if (instance != nullptr)
    {
        libvlc_log_unset (instance);
        libvlc_release (instance);
    }

    instance = nullptr;

    if (log != nullptr)
        std::fclose (log);

    log = nullptr;
}

juce::Rectangle<int> VLCComponent::frameLimit() const
{
    auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    return { juce::roundToInt ((float) getWidth() * scale), juce::roundToInt ((float) getHeight() * scale) };
}

void VLCComponent::loadVideo (const juce::String& path, const VideoParameters& params, bool isReload)
{
    const bool needNewInstance = ! isReload || instance == nullptr
                                 || params.subtitlesOn != subtitlesOn || params.subtitlePosition != subtitlePosition;

    if (path != videoPath)
    {
        auto declared = Mp4PictureSize::read (juce::File (path));
        pictureWidth = declared.getWidth();
        pictureHeight = declared.getHeight();
    }

    subtitlesOn = params.subtitlesOn;
    subtitleLanguage = params.subtitleLanguage;
    subtitlePosition = params.subtitlePosition;
    videoPath = path;

    auto limit = frameLimit();
    limitWidth = limit.getWidth();
    limitHeight = limit.getHeight();

    detachMediaEvents();

    if (needNewInstance)
    {
        releaseInstance();

        // The margin counts rows of the frame libvlc will draw into: the file's picture
        // fitted into this player (the player's height when the file does not say).
        auto expectedHeight = pictureWidth.load() > 0 && pictureHeight.load() > 0
                                  ? VlcArguments::frameSize (pictureWidth, pictureHeight, limit.getWidth(), limit.getHeight()).getHeight()
                                  : juce::jmax (1, limit.getHeight());
        auto pluginCacheMissing = ! VlcArguments::bundledPluginFolder().getChildFile ("plugins.dat").existsAsFile();
        auto args = VlcArguments::build (params, expectedHeight, pluginCacheMissing);
        args.addArray (extraArguments);

        std::vector<const char*> argv;

        for (auto& a : args)
            argv.push_back (a.toRawUTF8());

        keepPluginsLoaded ((int) argv.size(), argv.data());
        instance = libvlc_new ((int) argv.size(), argv.data());

        if (instance == nullptr)
            return;

        auto file = logFile();
        file.getParentDirectory().createDirectory();
        log = std::fopen (file.getFullPathName().toRawUTF8(), "w");

        if (log != nullptr)
            libvlc_log_set_file (instance, log);
    }

    media = libvlc_media_new_path (instance, path.toRawUTF8());

    if (media == nullptr)
        return;

    if (subtitlesOn)
        libvlc_media_slaves_add (media, libvlc_media_slave_type_subtitle, 4,
                                 VlcArguments::subtitleUri (path, subtitleLanguage).toRawUTF8());

    mediaEvents = libvlc_media_event_manager (media);
    libvlc_event_attach (mediaEvents, libvlc_MediaParsedChanged, handleVlcEvent, this);

    framesDelivered = 0;
    mediaLoaded = true;

    if (player != nullptr)
    {
        libvlc_media_player_set_media (player, media);
    }
    else
    {
        player = libvlc_media_player_new_from_media (media);

        if (player == nullptr)
        {
            detachMediaEvents();
            libvlc_media_release (media);
            media = nullptr;
            mediaLoaded = false;
            return;
        }

        libvlc_video_set_callbacks (player, lockCallback, nullptr, displayCallback, this);
        libvlc_video_set_format_callbacks (player, formatCallback, cleanupCallback);

        playerEvents = libvlc_media_player_event_manager (player);

        for (auto type : playerEventTypes)
            libvlc_event_attach (playerEvents, type, handleVlcEvent, this);
    }

    libvlc_media_parse_with_options (media, libvlc_media_parse_local, 0);
    libvlc_media_release (media);   // the player holds it from here on
}

void VLCComponent::reload (const VideoParameters& params)
{
    reapplyRateOnPlay = true;
    loadVideo (videoPath, params, true);
    setAudioOutputDevice (audioDeviceName);
    resized();
}

void VLCComponent::play()
{
    if (mediaLoaded && libvlc_media_player_get_state (player) != libvlc_Playing)
    {
        resized();
        libvlc_media_player_play (player);
    }
}

void VLCComponent::pause()
{
    if (mediaLoaded && libvlc_media_player_get_state (player) == libvlc_Playing)
        libvlc_media_player_set_pause (player, 1);
}

void VLCComponent::setPosition (float position)
{
    if (mediaLoaded)
    {
        auto state = libvlc_media_player_get_state (player);

        // At the end libvlc ignores a seek; load the file again with what the user chose.
        if (state == libvlc_Stopped || state == libvlc_Ended)
            reload ({ 1, 1854.0f, subtitlePosition, subtitlesOn, subtitleLanguage });
    }

    if (player != nullptr && libvlc_media_player_get_media (player) != nullptr)
    {
        // get_media hands out a reference of its own.
        libvlc_media_release (libvlc_media_player_get_media (player));
        libvlc_media_player_set_position (player, juce::jlimit (0.0f, 1.0f, position));
    }
}

float VLCComponent::getPosition() const
{
    if (! mediaLoaded || player == nullptr)
        return -1.0f;

    auto* current = libvlc_media_player_get_media (player);

    if (current == nullptr)
        return -1.0f;

    libvlc_media_release (current);
    return libvlc_media_player_get_position (player);
}

bool VLCComponent::isPlaying() const
{
    return mediaLoaded && player != nullptr && libvlc_media_player_get_state (player) == libvlc_Playing;
}

void VLCComponent::stop()
{
    if (! mediaLoaded)
        return;

    listener = nullptr;
    mediaLoaded = false;
    libvlc_media_player_stop (player);
}

int VLCComponent::getDurationMs() const
{
    return media != nullptr && mediaLoaded ? (int) libvlc_media_get_duration (media) : 0;
}

void VLCComponent::getVideoSize (unsigned& width, unsigned& height) const
{
    width = height = 0;

    if (mediaLoaded && player != nullptr)
        libvlc_video_get_size (player, 0, &width, &height);
}

void VLCComponent::setRate (float newRate)
{
    rate = newRate;

    if (mediaLoaded)
        libvlc_media_player_set_rate (player, newRate);
}

void VLCComponent::setVolume (int volume)
{
    if (mediaLoaded)
        libvlc_audio_set_volume (player, juce::jlimit (0, 150, volume));
}

void VLCComponent::setAudioOutputDevice (const juce::String& deviceName)
{
    audioDeviceName = deviceName;

    if (player == nullptr || deviceName.isEmpty())
        return;

    juce::String identifier;
    auto* list = libvlc_audio_output_device_enum (player);

    for (auto* entry = list; entry != nullptr; entry = entry->p_next)
        if (entry->psz_description != nullptr && deviceName == juce::String::fromUTF8 (entry->psz_description))
        {
            identifier = juce::String::fromUTF8 (entry->psz_device != nullptr ? entry->psz_device : "");
            break;
        }

    if (list != nullptr)
        libvlc_audio_output_device_list_release (list);

    if (identifier.isNotEmpty())
        libvlc_audio_output_device_set (player, nullptr, identifier.toRawUTF8());
}

void VLCComponent::setPictureAdjustment (int option, float value)
{
    if (player != nullptr)
        libvlc_video_set_adjust_float (player, (unsigned) option, value);
}

//==============================================================================
void VLCComponent::handleVlcEvent (const libvlc_event_t* event, void* userData)
{
    auto& self = *static_cast<VLCComponent*> (userData);
    auto* target = self.listener.load();

    switch (event->type)
    {
        case libvlc_MediaParsedChanged:
            if (target != nullptr)
            {
                if (event->u.media_parsed_changed.new_status == libvlc_media_parsed_status_done)
                    target->vlcMediaParsed();
                else
                    target->vlcFailed();
            }
            break;

        case libvlc_MediaPlayerPlaying:
            if (self.reapplyRateOnPlay && self.mediaLoaded)
                if (std::abs (libvlc_media_player_get_rate (self.player) - self.rate.load()) > 0.0001f)
                    libvlc_media_player_set_rate (self.player, self.rate.load());

            if (target != nullptr)
                target->vlcPlaying();
            break;

        case libvlc_MediaPlayerPaused:
            if (target != nullptr)
                target->vlcPaused();
            break;

        case libvlc_MediaPlayerStopped:
        case libvlc_MediaPlayerEndReached:   // libvlc 3 reports the end of a file this way
            self.mediaLoaded = false;

            if (target != nullptr)
                target->vlcStopped();
            break;

        case libvlc_MediaPlayerEncounteredError:
            if (target != nullptr)
                target->vlcFailed();
            break;

        case libvlc_MediaPlayerPositionChanged:
            if (target != nullptr)
                target->vlcPositionChanged (self.mediaLoaded && libvlc_media_player_get_state (self.player) == libvlc_Playing,
                                            event->u.media_player_position_changed.new_position);
            break;

        default:
            break;
    }
}

unsigned VLCComponent::formatCallback (void** opaque, char* chroma, unsigned* width, unsigned* height,
                                       unsigned* pitches, unsigned* lines)
{
    auto& self = *static_cast<VLCComponent*> (*opaque);

    // libvlc offers the decoder's size, which H.264 pads to whole macroblocks (320 x 180
    // arrives as 320 x 192) and scales the visible picture into whatever we ask for: ask
    // for the picture the file declares, so its aspect survives.
    int w = self.pictureWidth.load(), h = self.pictureHeight.load();

    if (w <= 0 || h <= 0)
        w = (int) *width, h = (int) *height;

    auto size = VlcArguments::frameSize (w, h, self.limitWidth.load(), self.limitHeight.load());

    std::memcpy (chroma, "RV32", 4);
    *width = (unsigned) size.getWidth();
    *height = (unsigned) size.getHeight();
    *pitches = *width * 4;
    *lines = *height;

    {
        std::lock_guard<std::mutex> lock (self.bufferMutex);

        for (auto& buffer : self.buffers)
            buffer.assign ((size_t) *width * *height, 0);

        self.writeSlot = 0;
        self.middleSlot = 1;
        self.readSlot = 2;
        self.frameWidth = (int) *width;
        self.frameHeight = (int) *height;
    }

    return 1;
}

void VLCComponent::cleanupCallback (void*) {}

void* VLCComponent::lockCallback (void* opaque, void** planes)
{
    auto& self = *static_cast<VLCComponent*> (opaque);
    planes[0] = self.buffers[self.writeSlot].data();
    return reinterpret_cast<void*> ((intptr_t) self.writeSlot);
}

void VLCComponent::displayCallback (void* opaque, void* picture)
{
    auto& self = *static_cast<VLCComponent*> (opaque);
    auto finished = (int) reinterpret_cast<intptr_t> (picture);
    self.writeSlot = self.middleSlot.exchange (finished | freshBit) & 3;

    if (self.framesDelivered.fetch_add (1) == 0)
        if (auto* target = self.listener.load())
            target->vlcFirstFrame();

    self.triggerAsyncUpdate();
}

void VLCComponent::handleAsyncUpdate()
{
    {
        std::lock_guard<std::mutex> lock (bufferMutex);

        if ((middleSlot.load() & freshBit) == 0)
            return;

        readSlot = middleSlot.exchange (readSlot) & 3;
        auto w = frameWidth.load(), h = frameHeight.load();
        auto& pixels = buffers[readSlot];

        if (w <= 0 || h <= 0 || pixels.size() < (size_t) w * h)
            return;

        if (! frame.isValid() || frame.getWidth() != w || frame.getHeight() != h)
            frame = juce::Image (juce::Image::ARGB, w, h, false);

        // RV32 is B, G, R, X in memory, as JUCE's ARGB on this machine; only the alpha byte is ours.
        juce::Image::BitmapData data (frame, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < h; ++y)
        {
            auto* src = pixels.data() + (size_t) y * w;
            auto* dst = reinterpret_cast<juce::uint32*> (data.getLinePointer (y));

            for (int x = 0; x < w; ++x)
                dst[x] = src[x] | 0xff000000u;
        }
    }

    repaint();
}

//==============================================================================
void VLCComponent::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);
}

void VLCComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff282c2f));

    if (frame.isValid())
    {
        g.drawImage (frame, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
        ++framesPainted;
    }
}

void VLCComponent::resized()
{
    overlay.setBounds (getLocalBounds());
}

void VLCComponent::buttonClicked (juce::Button* button)
{
    if (button != &overlay || ! clickEnabled)
        return;

    if (auto* target = listener.load())
    {
        clickEnabled = false;
        startTimer (100);
        target->vlcClicked();
    }
}

void VLCComponent::timerCallback()
{
    clickEnabled = true;
    stopTimer();
}
