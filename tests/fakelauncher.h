#pragma once

#include "base/linklauncher.h"

#include <QList>
#include <QUrl>

#include <stdexcept>

namespace skyfold {

// A link launcher that records what it was asked to open and answers as the
// test says: opened, refused (no handler), or a platform error.
class FakeLauncher : public LinkLauncher
{
public:
    enum class Answer { Opened, Refused, Throws };

    Answer answer = Answer::Opened;
    QList<QUrl> opened;

    bool openUrl(const QUrl &url) override
    {
        opened << url;
        if (answer == Answer::Throws)
            throw std::runtime_error("PlatformException: no handler for the address");
        return answer == Answer::Opened;
    }
};

} // namespace skyfold
