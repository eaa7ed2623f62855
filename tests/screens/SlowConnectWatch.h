#pragma once

// Watches the main menu while a slow tracker connects at start-up: whether the menu had
// painted a frame when the tracker got its first request, between how many of the tracker's
// consecutive requests the footer's spinner was not painted at all (a window held by the
// exchanges paints nothing then), and what the footer showed while the attempt ran.
//
//   SlowConnectWatch watch(*menu);
//   options.onRequest = [&](const fake::LoggedRequest&) { watch.OnRequest(); };

#include "app/AppCore.h"
#include "screens/Tf_Main.h"
#include "screens/Tfr_StatusFooter.h"
#include "support/pages/FrameWatch.h"
#include "ui/AniIndicator.h"

#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <set>
#include <string>

class SlowConnectWatch {
public:
    explicit SlowConnectWatch(Tf_Main& menu)
        : footer_(*menu.fr_StatusFooter), menuFrames_(&menu), spinnerFrames_(footer_.AniConnection)
    {
        sampler_.setInterval(0);
        QObject::connect(&sampler_, &QTimer::timeout, [this] {
            if (GetAppCore().GetConnectionState() == ConnectionState::Idle)
                return;
            shownWhileBusy_.insert(footer_.BtnConnection->text().toStdString() +
                                   (footer_.AniConnection->isVisible() && footer_.AniConnection->Spinning()
                                        ? " (spinner turning)"
                                        : " (no spinner)"));
        });
        sampler_.start();
    }

    // The tracker's request hook, on its I/O thread.
    void OnRequest()
    {
        const int paints = spinnerFrames_.Paints();
        if (requests_++ == 0)
            paintedAtFirstRequest_ = menuFrames_.Painted();
        else if (paints == spinnerPaintsAtLatest_)
            gapsWithoutSpinnerFrame_++;
        spinnerPaintsAtLatest_ = paints;
    }

    bool PaintedAtFirstRequest() const { return paintedAtFirstRequest_; }
    int Requests() const { return requests_; }
    int GapsWithoutSpinnerFrame() const { return gapsWithoutSpinnerFrame_; }
    const std::set<std::string>& ShownWhileBusy() const { return shownWhileBusy_; }

private:
    Tfr_StatusFooter& footer_;
    pages::FrameWatch menuFrames_;
    pages::FrameWatch spinnerFrames_;
    QTimer sampler_;
    std::atomic<int> requests_{0};
    std::atomic<bool> paintedAtFirstRequest_{false};
    std::atomic<int> gapsWithoutSpinnerFrame_{0};
    std::atomic<int> spinnerPaintsAtLatest_{0};
    std::set<std::string> shownWhileBusy_;
};
