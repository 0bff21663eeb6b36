// The panel of the online colour-data service that slides over the qualify page: sign in, sign
// out, and the tree of the jobs the service keeps for the account.
#pragma once

#include "ui_HueledgerClientWidget.h"

#include <QFrame>

class GHueledgerOperations;
class GQualifyWizard;
class QPropertyAnimation;

class GHueledgerClientWidget : public QFrame {
    Q_OBJECT
public:
    explicit GHueledgerClientWidget(QWidget* parent);
    ~GHueledgerClientWidget() override;

    void setSignedIn(bool signedIn);
    // The size of the open panel; a running slide keeps running, towards the new size when it is
    // the slide-in.
    void setPanelSize(int width, int height);

    bool isSignedIn() const { return signedIn_; }
    QSize panelSize() const { return {panelWidth_, panelHeight_}; }

    Ui_HueledgerClientWidget ui;
    QPropertyAnimation* showAnimation;
    QPropertyAnimation* hideAnimation;
    GQualifyWizard* wizard = nullptr;
    GHueledgerOperations* operations = nullptr;

public slots:
    void Login();
    void Logout();
    void RefreshJobsList();
    void LoginFinished(bool ok);
    void JobsListDownloaded(bool ok);
    void HideAnimationFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int panelWidth_ = 0;
    int panelHeight_ = 0;
    bool signedIn_ = false;
};
