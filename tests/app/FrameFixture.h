#pragma once
// The books of the sales fixture opened for one test case inside the frame's MDI area, for the
// suites that drive windows as the tabs of the main window.
#include "../sales/SalesFixture.h"
#include "TestDb.h"
#include "WindowDriving.h"

#include <memory>

class QMdiArea;

namespace kalmor::test {

struct FramedBooks {
    TestDatabase db;
    SalesFixture fx;
    std::unique_ptr<MdiFrame> frame;
    QMdiArea *area = nullptr;

    // A fresh database holding the fixture's masters, and the frame around it; false when the
    // database could not be made.
    bool openFramed()
    {
        if (!db.create())
            return false;
        fx.make();
        frame = std::make_unique<MdiFrame>();
        area = frame->area();
        return true;
    }

    // What is still open closes with the frame (unsaved documents dropped), then the database goes.
    void closeFramed()
    {
        frame.reset();
        area = nullptr;
        db.drop();
    }
};

}  // namespace kalmor::test
