/*
 * The most recently constructed Navigator becomes the frame; its destructor clears it only while
 * it is still installed.
 */
#include "platform/navigator.h"

namespace {
Navigator *installed = nullptr;
}

Navigator::Navigator()
{
    installed = this;
}

Navigator::~Navigator()
{
    if (installed == this)
        installed = nullptr;
}

Navigator *Navigator::current() { return installed; }

bool Navigator::openWindow(const QString &item) { return installed && installed->open(item); }
