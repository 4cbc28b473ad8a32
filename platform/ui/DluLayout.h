// The layout of a dialog whose controls stand at places in dialog units. Dialog units become pixels
// of the dialog's font, and wherever a control's text (in whatever language it is set) needs more
// room than its place gives, the columns and rows of dialog units it ends in are widened: every
// control to its right or below moves on by as much, and every frame around it grows with it.
// Controls that shared an edge still share it, and controls that did not overlap still do not, so
// the dialog keeps its arrangement at any text length. It follows the controls' texts, items and
// visibility as Qt reports their changes, like any Qt layout: a hidden control holds its place in
// the arrangement, and its text takes room once it is shown.
//
// A control that the dialog's own code moves elsewhere is left where that code put it.
#pragma once

#include <QLayout>
#include <QRect>
#include <QSize>
#include <vector>

// The room a control's content takes in pixels: its text in its font, its list's longest item, its
// number field's widest number. A wrapping label's width fits its text into box's height. 0 where
// the control takes whatever room it is given.
QSize ContentNeed(const QWidget* control, QSize box);

class CDluLayout : public QLayout {
public:
    // base: pixels of four horizontal and eight vertical dialog units; extent: the dialog's own
    // size in dialog units.
    CDluLayout(QWidget* host, QSize base, QSize extent);
    ~CDluLayout() override;

    // A control at rect (dialog units).
    void AddControl(QWidget* control, const QRect& dluRect);
    // Gives a control of the layout another place in dialog units; the layout goes on arranging
    // it from there, also where the dialog had moved it itself. False for a control not in it.
    bool SetDluRect(QWidget* control, const QRect& dluRect);
    // The pixels of a rectangle in dialog units, for the controls as they read now.
    QRect ToPixels(const QRect& dluRect) const;
    // The dialog's size in pixels.
    QSize Extent() const;
    // The dialog's own size in dialog units, for a dialog that grows or shrinks (showing more or
    // fewer controls): the layout holds the window at it from then on.
    void SetExtent(QSize extent);

    // QLayout
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    struct Placed {
        QLayoutItem* item;
        QRect dlu;
        QRect placed;  // where the layout last put it; elsewhere means the dialog moved it itself
        bool ownPlace = false;
    };
    // One direction: the near and the far edges of the controls in dialog units, and the pixel
    // each stands at. Near edges align with near edges, far edges with far edges.
    struct Axis {
        std::vector<int> nearEdges;  // ascending
        std::vector<int> nearPixels;
        std::vector<int> farEdges;  // ascending
        std::vector<int> farPixels;
        int basePixels = 0;  // per unitsPerBase dialog units
        int unitsPerBase = 1;
        int Base(int dlu) const { return dlu * basePixels / unitsPerBase; }
        int MapNear(int dlu) const;
        int MapFar(int dlu) const;
    };
    // A control in one direction: its extent there and across, and the pixels its content needs
    // there (0: any).
    struct Span {
        int lo;
        int hi;
        int acrossLo;
        int acrossHi;
        int need;
    };
    void Solve() const;
    static void SolveAxis(Axis& axis, const std::vector<Span>& spans, int extent);

    std::vector<Placed> m_items;
    QSize m_extent;
    mutable Axis m_x;
    mutable Axis m_y;
    mutable bool m_solved = false;
};
