// The sensor connection page of the whole program, as the user sees its port list: each row with
// its own sensor's serial number through whatever the user does, and every cell readable in every
// language at common window widths.
#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWidget>
#include <string>
#include <vector>

#include "app/MenuCommands.h"
#include "program/ProgramSetup.h"
#include "tests/program/ProgramFixture.h"

namespace {

using programtest::kLongWaitMs;
using testsupport::PumpUntil;

class ConnectionPageE2E : public programtest::ProgramE2E {
protected:
    CDlgSensorConnection& Page() { return program.ConnectionPage(); }
    CPortListCtrl& List() { return Page().List(); }
    std::string Cell(int row, int column) { return List().GetItemText(row, column); }
    // The row of a simulated port, -1 when it is not listed.
    int RowOf(int simPort) {
        const std::string com = sim.Port(simPort).ComName() + " ";
        for (int r = 0; r < List().GetItemCount(); ++r)
            if (Cell(r, CDlgSensorConnection::COL_INTERFACE).rfind(com, 0) == 0) return r;
        return -1;
    }
    void ShowPage() {
        ASSERT_TRUE(PumpUntil([&] {
            Frame().ShowPane(CProgramSetup::kConnectionPaneId);
            return Page().IsWindowVisible() != FALSE;
        }));
    }
    QPoint CellCentre(int row, int column) {
        CRect cell;
        EXPECT_TRUE(List().GetCellRect(row, column, cell));
        return QPoint(cell.CenterPoint().x, cell.CenterPoint().y);
    }
    void DoubleClick(int row) {
        QWidget* list = List().GetWidget();
        const QPoint p = CellCentre(row, CDlgSensorConnection::COL_SERIAL);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, p, list->mapToGlobal(p), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list, &e);
        }
    }
    // The tool tip the list shows when the mouse rests on a cell.
    std::string ToolTip(int row, int column) {
        QWidget* list = List().GetWidget();
        const QPoint p = CellCentre(row, column);
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, p, list->mapToGlobal(p));
        QApplication::sendEvent(list, &help);
        return QToolTip::text().toStdString();
    }
    bool ScrollsSideways() {
        for (const QScrollBar* bar : List().GetWidget()->findChildren<QScrollBar*>())
            if (bar->orientation() == Qt::Horizontal) return bar->isVisible();
        return false;
    }
    bool Searching() { return !Page().UpdateButton().IsWindowEnabled(); }
};

// Each row shows the number of the sensor on its own port, and keeps showing it when a row is let
// go, another connected, the ports searched again and the language switched. Two of the sensors
// report a position on an interface whose first sensor is not there: each stands alone, and its
// row shows its number alone.
TEST_F(ConnectionPageE2E, EachRowShowsItsOwnSensorsSerialNumberWhateverTheUserDoes) {
    std::vector<int> ports;
    for (std::uint32_t i = 0; i < 3; ++i) {
        sensorsim::SensorProfile profile = *sensorsim::MakeProfile("pair");
        profile.SetSerialNumber(424201 + i);
        if (i > 0) profile.SetMultiSensorPosition(static_cast<std::uint8_t>(i + 1), 4);
        ports.push_back(sim.AddSensor(std::move(profile), {.baud = 115200}));
    }
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
    ShowPage();
    ASSERT_TRUE(PumpUntil([&] { return !Searching(); }, kLongWaitMs));
    const auto activeRow = [&] {
        for (int port : ports)
            if (Cell(RowOf(port), CDlgSensorConnection::COL_STATE) ==
                plat::LoadStringOrEmpty(static_cast<UINT>(5125 + Frame().GetLanguageOffset())))
                return RowOf(port);
        return -1;
    };
    const auto serialsRight = [&](const std::string& step) {
        SCOPED_TRACE(step);
        for (std::size_t i = 0; i < ports.size(); ++i) {
            const int row = RowOf(ports[i]);
            ASSERT_GE(row, 0) << ports[i];
            EXPECT_EQ(Cell(row, CDlgSensorConnection::COL_SERIAL), std::to_string(424201 + i))
                << "row " << row;
        }
    };
    serialsRight("after the search");
    const int first = activeRow();
    ASSERT_GE(first, 0);
    DoubleClick(first);
    ASSERT_TRUE(PumpUntil([&] { return activeRow() < 0; }, kLongWaitMs));
    serialsRight("the connected row let go");
    const int other = first == RowOf(ports[0]) ? RowOf(ports[1]) : RowOf(ports[0]);
    DoubleClick(other);
    ASSERT_TRUE(PumpUntil([&] { return Connected() && activeRow() == other; }, kLongWaitMs))
        << program.Describe();
    serialsRight("another row connected");
    qobject_cast<QAbstractButton*>(Page().UpdateButton().GetWidget())->click();
    ASSERT_TRUE(PumpUntil([&] { return !Searching() && Connected() && activeRow() >= 0; }, kLongWaitMs))
        << program.Describe();
    serialsRight("the ports searched again");
    for (const int language : {0, 2000, 1000}) {
        Frame().ChangeLanguage(language);
        serialsRight("language " + std::to_string(language));
    }
    program.Exit();
}

// The rows of a four-port interface show the interface's number and each sensor's position on it,
// and keep both when the language is switched and when the interface is let go and connected again.
TEST_F(ConnectionPageE2E, TheRowsOfAnInterfaceShowItsNumberWithEachSensorsPosition) {
    const std::vector<int> ports = sim.AddMultiSensorInterface(4);
    Start();
    // Showing the page searches the ports again, once its timer runs out.
    const auto connected = [&] {
        return Connected() && program.ActiveRows() == 4 && !Searching() &&
               !Page().IsTimerArmed(CDlgSensorConnection::TIMER_REFRESH_LIST);
    };
    ASSERT_TRUE(PumpUntil(connected, kLongWaitMs)) << program.Describe();
    ShowPage();
    ASSERT_TRUE(PumpUntil(connected, kLongWaitMs)) << program.Describe();
    const auto positionsShown = [&](const std::string& step) {
        SCOPED_TRACE(step);
        for (std::size_t i = 0; i < ports.size(); ++i) {
            const int row = RowOf(ports[i]);
            ASSERT_GE(row, 0) << ports[i];
            EXPECT_EQ(Cell(row, CDlgSensorConnection::COL_SERIAL), "777001 (" + std::to_string(i + 1) + ")")
                << "row " << row;
        }
    };
    positionsShown("after the search");
    for (const int language : {2000, 1000}) {
        Frame().ChangeLanguage(language);
        positionsShown("language " + std::to_string(language));
    }
    DoubleClick(RowOf(ports[1]));
    ASSERT_TRUE(PumpUntil([&] { return program.ActiveRows() == 0; }, kLongWaitMs)) << program.Describe();
    positionsShown("the interface let go");
    DoubleClick(RowOf(ports[0]));
    ASSERT_TRUE(PumpUntil(connected, kLongWaitMs)) << program.Describe();
    positionsShown("the interface connected again");
    program.Exit();
}

// At the widths a window commonly has, every cell of the list shows its text whole in every
// language: a column is as wide as its longest text needs. Only the interface column gives up a
// long port description where the list has no room for it, and shows it whole in its tool tip;
// where even the port names leave too little room, the list scrolls sideways.
TEST_F(ConnectionPageE2E, EveryCellShowsWholeOrInItsToolTipInEveryLanguage) {
    sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    sim.AddSensor(*sensorsim::MakeProfile("pair"),
                  {.description = "Simulated torque sensor behind a chain of serial adapters and converters",
                   .baud = 115200});
    sim.AddDevice({.kind = sensorsim::PortKind::Silent});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
    ShowPage();
    ASSERT_TRUE(PumpUntil([&] { return !Searching(); }, kLongWaitMs));
    struct WidthCase {
        int width;
        bool descriptionsWhole;  // the list has room for every port description
        bool fits;               // ... or at least for every other column beside the port names
    };
    for (const int language : {0, 1000, 2000}) {
        Frame().ChangeLanguage(language);
        for (const WidthCase& c :
             {WidthCase{1600, true, true}, WidthCase{1300, false, true}, WidthCase{800, false, false}}) {
            SCOPED_TRACE("language " + std::to_string(language) + ", width " + std::to_string(c.width));
            Frame().MoveWindow(0, 0, c.width, 900);
            ASSERT_TRUE(PumpUntil([&] {
                CRect list;
                List().GetWindowRect(&list);
                return list.Width() == Frame().View().GetClientRect().Width() - 39;
            }));
            bool cut = false;
            for (int r = 0; r < List().GetItemCount(); ++r) {
                for (int column = 1; column < CDlgSensorConnection::COLUMN_COUNT; ++column)
                    EXPECT_FALSE(List().IsCellTextCut(r, column)) << "row " << r << ": " << Cell(r, column);
                if (!List().IsCellTextCut(r, 0)) continue;
                cut = true;
                EXPECT_EQ(ToolTip(r, 0), Cell(r, 0));
            }
            EXPECT_EQ(cut, !c.descriptionsWhole);
            for (int column = 0; column < CDlgSensorConnection::COLUMN_COUNT; ++column)
                EXPECT_GE(List().GetColumnWidth(column), List().GetHeadingWidth(column)) << column;
            EXPECT_GE(List().GetColumnWidth(0), List().GetLeastInterfaceWidth()) << "the port names whole";
            EXPECT_EQ(ScrollsSideways(), !c.fits);
        }
    }
    program.Exit();
}

}  // namespace
