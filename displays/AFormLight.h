#pragma once
// The pass/fail light of a run: grey while there is no result, green for pass, red for fail and
// yellow as a fourth state. The picture always fills the largest centred square of the form.

#include "platform/gdi/Bitmap.h"
#include "platform/ui/Button.h"
#include "platform/wnd/Wnd.h"

class IDisplayFormFrame;

// The light's picture: paints its bitmap stretched to its client area.
class CLightPicture : public CWnd {
public:
    void SetBitmap(CBitmap bitmap);
    const CBitmap& GetBitmap() const { return m_bitmap; }

protected:
    void OnPaint(CDC& dc) override;

private:
    CBitmap m_bitmap;
};

class CAFormLight : public CWnd {
public:
    enum LightState { kNone = -1, kPass = 0, kWarning = 1, kFail = 2 };
    static constexpr UINT IDC_PICTURE = 1482;
    // A button for stepping through the lights by hand; the form keeps it hidden and disabled.
    static constexpr UINT IDC_BTN_NEXT_LIGHT = 1481;
    static constexpr UINT kBitmapNone = 212;
    static constexpr UINT kBitmapPass = 213;
    static constexpr UINT kBitmapFail = 214;
    static constexpr UINT kBitmapWarning = 215;

    CAFormLight();
    ~CAFormLight() override;

    BOOL Create(CWnd* parent, const CRect& rect);
    BOOL CreateInWidget(QWidget* host, const CRect& rect);
    void OnInitialUpdate();

    // States outside -1 to 2 are ignored.
    void SetLightState(int state);
    int GetLightState() const { return m_nLightState; }
    static UINT BitmapOf(int state);

    bool IsRegistered() const { return m_nOneTime == 0; }
    CLightPicture& Picture() { return m_picture; }
    CButton& NextLightButton() { return m_btnNextLight; }

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    BOOL CreatePicture();
    void OneTimeInit();
    void PlacePicture(int cx, int cy);

    int m_nOneTime = 1;
    IDisplayFormFrame* m_pFrame = nullptr;
    CLightPicture m_picture;
    CButton m_btnNextLight;
    int m_nLightState = -1;
};
