// What the layout checks make of controls that a window further out than their own cuts off: a
// page larger than the stack that shows it, and the content of a scroll area, which can be seen as
// far as the area scrolls.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QWidget>
#include <algorithm>
#include <string>

#include "tests/support/LayoutAudit.h"
#include "tests/support/TestSupport.h"

namespace {

// A window 300 x 200 px whose page holds a group with a list at its right edge; the page is 400 px
// wide, as a pane laid out for its texts is in a narrower view.
struct Window {
    QWidget top;
    QWidget* page = nullptr;
    QGroupBox* group = nullptr;
    QComboBox* list = nullptr;
    QLabel* label = nullptr;

    explicit Window(int groupRight) {
        top.resize(300, 200);
        page = new QWidget;
        page->setMinimumSize(400, 180);
        group = new QGroupBox("Filter", page);
        group->setGeometry(10, 10, groupRight - 10, 100);
        list = new QComboBox(page);
        list->addItem("3000 Hz");
        list->setGeometry(groupRight - 110, 40, 100, list->sizeHint().height());
        label = new QLabel("Rate", page);
        label->setGeometry(20, 40, label->sizeHint().width(), label->sizeHint().height());
    }
};

bool IsNamed(const std::vector<layoutaudit::Fault>& faults, const QWidget* control, const std::string& what) {
    return std::any_of(faults.begin(), faults.end(), [&](const layoutaudit::Fault& f) {
        return f.control == control && f.what.find(what) != std::string::npos;
    });
}

// The stack gives its page its own size, but the page keeps the least size its controls need: what
// lies beyond the stack's right or bottom edge is not seen, though each control stands inside its
// page. Each fault names the edge it crosses and by how much.
TEST(LayoutAudit, AControlCutOffByAWindowAroundItsOwnIsAFault) {
    struct Case {
        QSize stack;
        int groupRight;
        std::string group;  // the fault named for the group, "" for none
        std::string list;
    };
    const Case cases[] = {
        {{300, 200},
         390,
         "is cut off by QStackedWidget: 90 px to the right",
         "is cut off by QStackedWidget: 80 px to the right"},
        {{300, 200}, 270, "", ""},
        {{420, 100}, 390, "is cut off by QStackedWidget: 10 px below", ""},
    };
    for (const Case& c : cases) {
        Window w(c.groupRight);
        auto* stack = new QStackedWidget(&w.top);
        stack->setGeometry(QRect(QPoint(0, 0), c.stack));
        stack->addWidget(w.page);
        w.top.resize(c.stack);
        w.top.show();
        testsupport::PumpFor(0);
        const auto faults = layoutaudit::AuditWindow(&w.top);
        const std::string at = std::to_string(c.stack.width()) + " x " + std::to_string(c.stack.height()) +
                               ", group to " + std::to_string(c.groupRight) + ":\n" +
                               layoutaudit::Describe(faults);
        EXPECT_EQ(IsNamed(faults, w.group, "cut off"), !c.group.empty()) << at;
        if (!c.group.empty()) {
            EXPECT_TRUE(IsNamed(faults, w.group, c.group)) << at;
        }
        EXPECT_EQ(IsNamed(faults, w.list, "cut off"), !c.list.empty()) << at;
        if (!c.list.empty()) {
            EXPECT_TRUE(IsNamed(faults, w.list, c.list)) << at;
        }
        // The page itself only holds the controls; the one seen whole is no fault.
        EXPECT_FALSE(IsNamed(faults, w.page, "cut off")) << at;
        EXPECT_FALSE(IsNamed(faults, w.label, "cut off")) << at;
        EXPECT_EQ(faults.empty(), c.group.empty() && c.list.empty()) << at;
    }
}

// In a scroll area the same page is seen whole, a part at a time; where the area shows no scroll bar
// across, what lies beyond its right edge is cut off.
TEST(LayoutAudit, AScrollAreasContentIsSeenAsFarAsItScrolls) {
    for (const auto policy : {Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOff}) {
        Window w(390);
        auto* scroll = new QScrollArea(&w.top);
        scroll->setGeometry(0, 0, 300, 200);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(policy);
        scroll->setWidget(w.page);
        w.top.show();
        testsupport::PumpFor(0);
        auto faults = layoutaudit::AuditWindow(&w.top);
        if (policy == Qt::ScrollBarAlwaysOff) {
            EXPECT_TRUE(IsNamed(faults, w.list, "is cut off by QWidget qt_scrollarea_viewport"))
                << layoutaudit::Describe(faults);
            continue;
        }
        EXPECT_TRUE(faults.empty()) << layoutaudit::Describe(faults);
        // Scrolled to the far end, the left of the page is as far out of sight as its right was.
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
        testsupport::PumpFor(0);
        faults = layoutaudit::AuditWindow(&w.top);
        EXPECT_TRUE(faults.empty()) << layoutaudit::Describe(faults);
    }
}

}  // namespace
