#include "HostDrivenMessages.h"

#include "ui/MessageDispatch.h"

HostDrivenMessages::HostDrivenMessages()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

int HostDrivenMessages::dispatchPending()
{
    // Hosts may call idle from whichever thread is their UI thread at the moment.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    int dispatched = 0;
    while (dispatched < maxMessagesPerIdle && kiv::ui::dispatchNextMessage(true))
        ++dispatched;
    return dispatched;
}
