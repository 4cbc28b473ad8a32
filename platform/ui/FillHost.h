// A plain widget whose child windows always fill it: the client area of the frame and of a docked
// bar, in which a window of the layer is created.
#pragma once

#include <QWidget>

class CFillHost : public QWidget {
public:
    explicit CFillHost(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void childEvent(QChildEvent* e) override;

private:
    void FillChildren();
};
