#pragma once
// Value texts of a measuring channel: a measured value with the unit its channel shows, and an
// upper range value in a unit chosen by its magnitude with the decimals that belong to it. Upper
// range values come as decimal number texts with '.' in the base unit of their quantity (torque
// cN·m, force N, mass g, bridge signal mV/V, voltage V, current mA, temperature °C). Everything
// is formatted independently of the process locale, with the decimal sign of the UI language.

#include <string>

class IDisplayFrame;

class CDisplayHelper {
public:
    CDisplayHelper() = default;
    virtual ~CDisplayHelper() = default;

    // Mode 1: the upper range value in strValue formatted by its quantity. Mode 2: as mode 1, except
    // that temperature gives its fixed range and voltage, current and bridge signal the measurand
    // name of the sensor. Any other mode: strValue (already localised) with the unit the channel
    // shows, or "---" as it stands. The letter comes from pQuantityLetter, else from the channel's
    // record. Outputs are written only where a quantity is formatted; the number and unit texts
    // only when both are asked for.
    std::string FormatValue(int nChannel, std::string strValue, const char* pQuantityLetter, int nMode,
                            std::string* pNumberText = nullptr, std::string* pUnitText = nullptr,
                            int* pUnitStringId = nullptr, int* pUnitIndex = nullptr, int* pDecimals = nullptr,
                            double* pUnitFactor = nullptr);

    // The quantity formatters: "n.a." for a number below 0.01 or above 9.99e15.
    std::string FormatTorque(const std::string& strValue, std::string* pNumberText, std::string* pUnitText,
                             int* pUnitStringId, int* pUnitIndex, int* pDecimals, double* pUnitFactor);
    std::string FormatForce(const std::string& strValue, std::string* pNumberText, std::string* pUnitText,
                            int* pUnitStringId, int* pUnitIndex, int* pDecimals, double* pUnitFactor);
    std::string FormatMass(const std::string& strValue, std::string* pNumberText, std::string* pUnitText,
                           int* pUnitStringId, int* pUnitIndex, int* pDecimals, double* pUnitFactor);
    std::string FormatBridgeSignal(const std::string& strValue, std::string* pNumberText,
                                   std::string* pUnitText, int* pUnitStringId, int* pUnitIndex,
                                   int* pDecimals, double* pUnitFactor);
    std::string FormatVoltage(const std::string& strValue, std::string* pNumberText, std::string* pUnitText,
                              int* pUnitStringId, int* pUnitIndex, int* pDecimals, double* pUnitFactor);
    std::string FormatCurrent(const std::string& strValue, std::string* pNumberText, std::string* pUnitText,
                              int* pUnitStringId, int* pUnitIndex, int* pDecimals, double* pUnitFactor);
    std::string FormatTemperature(const std::string& strValue, std::string* pNumberText,
                                  std::string* pUnitText, int* pUnitStringId, int* pUnitIndex, int* pDecimals,
                                  double* pUnitFactor);
    std::string FormatOther(const std::string& strValue, std::string* pNumberText, std::string* pUnitText,
                            int* pUnitStringId, int* pUnitIndex, int* pDecimals, double* pUnitFactor);

    // Set by the owning form; every format reads through it.
    IDisplayFrame* m_pMainFrame = nullptr;

    // German string numbers of the units the formatter chooses.
    static constexpr int TEXT_MEGA_NEWTON_METRE = 5367;

    // A formatter's choice: the unit, the number to show and its decimals.
    struct Choice {
        int nStringId;
        double dShown;
        int nDecimals;
    };

private:
    struct Outputs;
    std::string Finish(char letter, const std::string& strValue, const Outputs& out,
                       Choice (*choose)(double number));
    std::string MeasurandName(int nChannel, char letter) const;
};
