#pragma once
#include <QDialog>

namespace kalmor {

// "关于": program name, version and how to reach us.
class TfrmGY : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGY(QWidget *parent = nullptr);
};

// The vendor's contact line shown in the frame's status bar.
QString VendorContactLine();

}  // namespace kalmor
