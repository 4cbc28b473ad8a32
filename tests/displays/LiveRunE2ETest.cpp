// A run from the simulated sensor on a pseudo-terminal through the real link into the displays:
// the channel displays end on the run's last values, and the diagram receives every value vector
// the link hands on, one point per active channel, on a time axis that advances by the period.
// With TRQK_SCREENSHOT_DIR set, the bars are also saved as a picture there during the run.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/ViewBar.h"
#include "displays/AFormChannelX.h"
#include "displays/AFormDiagram.h"
#include "displays/AFormLight.h"
#include "ports/PortManGui.h"
#include "sensorlink/LinkHost.h"
#include "tests/displays/FakeFormFrame.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"
#include "tests/support/TestSupport.h"
#include "tools/sensor-sim/SensorSim.h"

namespace {

using testsupport::PumpUntil;

// Timeout in milliseconds for every PumpUntil wait on the live link: the end of initialisation,
// the first 1200 values, the stream stopping and the throttled last value.
constexpr int kLongWaitMs = 15000;

// The link's services with the frame's value distribution in place of the recorder.
class DisplayLinkServices : public linktest::CLinkTestServices {
public:
    // Runs the test's hook first and then the base class's handling of the sample; once the hook
    // is reset to nullptr after the stop, samples reach only the base.
    void OnStreamSample(const RawSample& sample) override {
        if (onValues) onValues();
        CLinkTestServices::OnStreamSample(sample);
    }
    std::function<void()> onValues;
};

// Two decimals, the same as the nDecimals set on each display record, so the expected field texts
// are this plus a space and the unit; e.g. 2.456 gives "2.46".
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

class LiveRun : public testing::Test {
protected:
    // Display records and settings are filled before any bar exists; the site is shown and laid
    // out before the diagram bar is sized; the simulator and link are started last, when the
    // displays are ready to take values.
    void SetUp() override {
        for (int c = 0; c < 4; ++c) {
            ChannelDisplayRecord& r = frame.displays.records.Record(c);
            r.astrUnitText[0] = c == 1 ? "°" : "N·m";
            r.nDecimals = 2;
        }
        frame.settings.dMeasuringPeriod = services.measuringPeriod;
        frame.settings.nXSource = 1;
        // Only channels A and B are on, fed from sources 2 and 3; C and D stay empty.
        frame.settings.bChannelOn = {true, true, false, false};
        frame.settings.nChannelSource = {2, 3, 0, 0};

        site.Resize(1100, 900);
        site.SetLayoutHandler(&CDockingBar::LayoutSite, nullptr);
        const FormFactory channels[4] = {MakeFormFactory<CAFormChannelA>(), MakeFormFactory<CAFormChannelB>(),
                                         MakeFormFactory<CAFormChannelC>(),
                                         MakeFormFactory<CAFormChannelD>()};
        const char* titles[5] = {"Channel A", "Channel B", "Channel C", "Channel D", "IO/NIO"};
        // Four channel bars and the IO/NIO light bar, docked right with IDs 0xE900 to 0xE904.
        for (int i = 0; i < 5; ++i) {
            auto& bar = bars[static_cast<std::size_t>(i)];
            bar = std::make_unique<CViewBar>();
            ASSERT_TRUE(bar->Create(&site, i < 4 ? channels[i] : MakeFormFactory<CAFormLight>(), titles[i],
                                    CBRS_ALIGN_RIGHT, 0xE900 + static_cast<UINT>(i)));
            bar->GetPane()->Dock(DockArea::Right);
        }
        ASSERT_TRUE(
            diagramBar.Create(&site, MakeFormFactory<CAFormDiagram>(), "Diagram", CBRS_ALIGN_BOTTOM, 0xE910));
        diagramBar.GetPane()->Dock(DockArea::Bottom);
        // The bar frame holds raw pointers; the bars stay owned by the unique_ptr array, so the
        // pointers are valid for the whole test.
        for (int i = 0; i < 5; ++i) barFrame.views[i] = bars[static_cast<std::size_t>(i)].get();
        for (int c = 0; c < 4; ++c) barFrame.forms[c] = &Channel(c);
        barFrame.diagramBar = &diagramBar;
        barFrame.diagram = &Diagram();
        site.Show();
        // RecalcLayout and SetBarSize run only once the diagram's widget is visible.
        ASSERT_TRUE(PumpUntil([&] { return diagramBar.GetWidget()->isVisible(); }));
        site.RecalcLayout();
        diagramBar.SetBarSize(1, 1100, 330);

        port = sim.AddSensor(*sensorsim::MakeProfile("pair"));
        ASSERT_TRUE(sim.Start());
        host = std::make_unique<CLinkHost>();
        services.Attach(*host);
        // The host takes the simulated port's own baud rate before its port manager is created and
        // the port is opened.
        In(*host).m_nBaudrate = sim.Port(port).OwnBaud();
        host->COM_CreatePortMan(host->GetSafeHwnd());
        ASSERT_TRUE(In(*host).m_pPort->Open(sim.Port(port).ComName(), nullptr, 256));
    }
    CAFormChannelX& Channel(int c) {
        return *dynamic_cast<CAFormChannelX*>(bars[static_cast<std::size_t>(c)]->GetForm());
    }
    CAFormDiagram& Diagram() { return *dynamic_cast<CAFormDiagram*>(diagramBar.GetForm()); }
    CAFormLight& Light() { return *dynamic_cast<CAFormLight*>(bars[4]->GetForm()); }

    CFakeFormFrame frame;
    CFakeBarFrame barFrame;
    CDockSite site;
    std::array<std::unique_ptr<CViewBar>, 5> bars;
    CViewBarDiagram diagramBar;
    sensorsim::CSensorSim sim;
    int port = -1;
    DisplayLinkServices services;
    std::unique_ptr<CLinkHost> host;
};

TEST_F(LiveRun, EveryValueOfARunReachesTheDiagramAndTheDisplaysEndOnTheLast) {
    host->COM_StartInit();
    // Measuring starts only after the services have seen SetViewBarTitles.
    ASSERT_TRUE(PumpUntil([&] { return services.Called("SetViewBarTitles"); }, kLongWaitMs));

    std::vector<std::array<double, 4>> sent;
    std::array<double, 4> last{};
    std::array<double, 2> lowest = {1e300, 1e300}, highest = {-1e300, -1e300};
    // For channels 0 and 1 the hook scales each raw value by its factor and leaves 2 and 3 at 0.
    // It keeps the vector, hands it to the diagram with flags {1,1,0,0}, checks that
    // AddMeasuredPoint left the array unchanged, and offers value, tara, min and max texts.
    // Because lowest and highest start at ±1e300, the first value sets both.
    services.onValues = [&] {
        const ChannelReadings& v = In(*host).m_sValues;
        std::array<double, 4> values{};
        for (std::size_t c = 0; c < 2; ++c) values[c] = v.anRaw[c] * v.adScaleFactor[c];
        sent.push_back(values);
        const std::array<double, 4> copy = values;
        double x = 0.0;
        Diagram().AddMeasuredPoint(values.data(), false, std::array<std::uint8_t, 4>{1, 1, 0, 0}.data(),
                                   {0, 1, 2, 3}, &x);
        EXPECT_EQ(values, copy);
        for (std::size_t c = 0; c < 2; ++c) {
            lowest[c] = std::min(lowest[c], values[c]);
            highest[c] = std::max(highest[c], values[c]);
            CAFormChannelX& form = Channel(static_cast<int>(c));
            form.OfferFieldText(CAFormChannelX::kValue, Number(values[c]));
            form.OfferFieldText(CAFormChannelX::kTara, Number(0.0));
            form.OfferFieldText(CAFormChannelX::kMin, Number(lowest[c]));
            form.OfferFieldText(CAFormChannelX::kMax, Number(highest[c]));
        }
        last = values;
    };
    // Room for 100000 points in each of 4 curves, far more than the roughly 1200 values the run
    // produces.
    Diagram().Chart().ReallocateMemory(100000, 4);
    Diagram().InitChartForMeasurement(true);
    Light().SetLightState(CAFormLight::kNone);
    host->COM_SetMeasureRate();
    ASSERT_TRUE(host->COM_StartMeasure(-1, true));
    ASSERT_TRUE(PumpUntil([&] { return sent.size() >= 1200; }, kLongWaitMs)) << sent.size();

    // The screenshot is taken mid-run, before the stop, and only when the variable is set.
    if (const char* dir = std::getenv("TRQK_SCREENSHOT_DIR")) {
        Diagram().UpdateChart(0);
        testsupport::PumpFor(300);
        site.GetWidget()->grab().toImage().save(QString::fromUtf8(dir) + "/live-run.png");
    }
    EXPECT_TRUE(host->COM_StopMeasure());
    // After the simulator's stream is off, a further 100 ms of pumping delivers queued samples
    // before the hook is removed, so sent holds every vector the diagram got.
    ASSERT_TRUE(PumpUntil([&] { return !sim.Port(port).Stream().on; }, kLongWaitMs));
    testsupport::PumpFor(100);
    services.onValues = nullptr;
    Diagram().UpdateChart(1);
    Diagram().StartAutoStoreDiagram();
    Light().SetLightState(CAFormLight::kPass);

    // n counts every vector the hook saw; curves 0 and 1 must each hold exactly n points.
    const int n = static_cast<int>(sent.size());
    CGraphicDisplayWnd& chart = Diagram().Chart();
    ASSERT_EQ(chart.GetCurvePointCount(0), n);
    ASSERT_EQ(chart.GetCurvePointCount(1), n);
    const TDataPoint* a = chart.Store().Data(0);
    const TDataPoint* b = chart.Store().Data(1);
    // Point k lies at x = k times the period, and y is the sent value rounded half up to two
    // decimals; e.g. 2.456 gives floor(246.1)/100 = 2.46.
    for (int k = 0; k < n; ++k) {
        const auto& v = sent[static_cast<std::size_t>(k)];
        ASSERT_NEAR(a[k].x, k * services.measuringPeriod, 1e-9) << k;
        ASSERT_EQ(a[k].y, std::floor(v[0] * 100 + 0.5) / 100) << k;
        ASSERT_EQ(b[k].y, std::floor(v[1] * 100 + 0.5) / 100) << k;
    }
    double upper = 0, lower = 0;
    // The step is not wanted, so nullptr is passed for it.
    chart.GetXRange(&upper, &lower, nullptr);
    EXPECT_EQ(lower, 0.0);
    // The axis rounds its ends out to whole ticks.
    EXPECT_GE(upper, (n - 1) * services.measuringPeriod);
    EXPECT_LT(upper, (n - 1) * services.measuringPeriod + 1.0);

    // The 100 ms throttle lets the last value through.
    ASSERT_TRUE(PumpUntil([&] { return Channel(0).MayUpdate(CAFormChannelX::kValue); }, kLongWaitMs));
    // Each field shows Number of the value, a space and its record's unit; channel 1's max is the
    // highest value seen on it during the run.
    EXPECT_EQ(Channel(0).GetFieldText(CAFormChannelX::kValue), Number(last[0]) + " N·m");
    EXPECT_EQ(Channel(1).GetFieldText(CAFormChannelX::kValue), Number(last[1]) + " °");
    EXPECT_EQ(Channel(1).GetFieldText(CAFormChannelX::kMax), Number(highest[1]) + " °");
}

}  // namespace
