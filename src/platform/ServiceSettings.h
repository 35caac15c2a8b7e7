#pragma once

#include <juce_core/juce_core.h>

/** The addresses of the services the program talks to and their keys, read from one
    settings file ("services.xml" beside the demo content; $KELVORA_SERVICES_FILE
    names another, which tests use):

        <services>
          <setting name="contentServer" value="https://…"/>
          …
        </services>

    An address that is empty, not https or plain http on this machine's loopback
    answers empty, and the feature that needs it stays quiet. Values are never
    logged: a key is a secret. Message thread only. */
namespace ServiceSettings
{
    /** The names the program knows. Addresses: */
    inline constexpr const char* makerSite         = "makerSite";
    inline constexpr const char* productSite       = "productSite";
    inline constexpr const char* forum             = "forum";
    inline constexpr const char* learningPlatform  = "learningPlatform";
    inline constexpr const char* webService        = "webService";
    inline constexpr const char* contentServer     = "contentServer";
    inline constexpr const char* analyticsEndpoint = "analyticsEndpoint";
    inline constexpr const char* webhookAddress    = "webhookAddress";
    inline constexpr const char* feedbackEndpoint  = "feedbackEndpoint";   ///< empty: the maker's site
    /** Plain values and keys: */
    inline constexpr const char* supportEmail      = "supportEmail";
    inline constexpr const char* analyticsKey      = "analyticsKey";
    inline constexpr const char* webhookId         = "webhookId";
    inline constexpr const char* userAgent         = "userAgent";          ///< empty: "Kelvora/" + version

    /** Reads the settings: the file $KELVORA_SERVICES_FILE names when set, else
        `shippedFile`. Every setting is empty when the file is missing or does not
        parse. $KELVORA_SERVER_URL, when set, replaces the maker's site, the web
        service, the content server and the webhook with one base address. Returns
        the file read from. */
    juce::File load (const juce::File& shippedFile);

    /** The file the last load() read from (it may not exist); empty before any load. */
    juce::File loadedFile();

    /** Replaces the settings. */
    void replaceAll (const juce::StringPairArray& settings);

    /** Replaces the settings with these names and values (tests). */
    void set (std::initializer_list<std::pair<juce::String, juce::String>> settings);

    /** A service address without its trailing "/", or empty: unset, or refused
        because it is neither https nor http on the loopback. */
    juce::String address (const juce::String& name);

    /** A plain value or key, as stored. Never write it to a log. */
    juce::String value (const juce::String& name);

    /** Whether the address may be used: https, or http to localhost, 127.x or [::1]. */
    bool isAllowedAddress (const juce::String& address);

    /** The maker's web domain, taken from its site's address without "www.";
        empty when the address is not set. */
    juce::String makerDomain();
}
