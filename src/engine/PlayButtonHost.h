#pragma once

/** The play button of a screen that plays MIDI phrases (the challenge and quiz screens).
    The audio source tells it when playback starts and stops; a screen without such a
    button gives none. Always called on the message thread. */
class PlayButtonHost
{
public:
    enum State { stopped = 2, playing = 3 };

    virtual ~PlayButtonHost() = default;

    virtual void setPlayButtonState (int /*state*/) {}
};
