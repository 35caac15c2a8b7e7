#include "online/OnlineConnector.h"

OnlineConnector::OnlineConnector (juce::Label* defaultStatusLabelToUse, Spinner* defaultSpinnerToUse,
                                  OnlineConnectorListener* listenerToUse)
    : defaultStatusLabel (defaultStatusLabelToUse),
      defaultSpinner (defaultSpinnerToUse),
      listener (listenerToUse)
{
}

void OnlineConnector::connect (const juce::URL&, const juce::String&, juce::Label*, Spinner*)
{
}
