#pragma once
// The sensor protocol object: builds every request frame, remembers what the receive side needs to
// cut out and check the answer, keeps the bookkeeping of the eight configuration blocks, decodes
// and encodes their contents and the long-status answer, and turns sensor codes into texts.
//
// Frame on the wire: 0x02, command, address 0, address 1, length N, N data bytes, two check bytes;
// every 0x02 after the start byte travels doubled. Multi-byte numbers are big-endian. Byte strings
// are std::string and may hold 0x00 bytes.
//
// A plain class with no virtual functions: the link derives from it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sensorlink/BlockWrite.h"
#include "sensorlink/Float32.h"
#include "sensorlink/SensorRecord.h"

// Bookkeeping of one configuration block: the last read and the last frame filled for writing.
struct TalSendBlockEntry {
    std::string strReadTrace = "leer READ";
    std::int32_t nReadResult = -2;  // -2: never read
    std::string strWriteTrace = "leer WRITE";
    std::int32_t nWriteResult = -3;  // -3: never written
    std::string strName;
};

// Rate index of the measurement settings (0 to 12) -> rate code of the stream-start frame.
inline constexpr std::array<std::uint8_t, 13> RateCodeTable{1,  2,  4,   5,   10,  20, 25,
                                                            27, 50, 100, 151, 200, 250};

// Appends the two check bytes computed over characters 1 to the end of frame.
void AppendFrameCheck(std::string& frame);
// Replaces frame by 0x02 followed by characters 1 to the end, each 0x02 among them doubled.
void StuffFrameString(std::string& frame);

// The way back: behind the start byte of a frame every 0x02 travels doubled.
struct UnstuffResult {
    enum Status { COMPLETE, INCOMPLETE, BROKEN };
    Status status = INCOMPLETE;
    std::string strBytes;   // the unstuffed bytes
    std::size_t nUsed = 0;  // the stuffed bytes they came from; BROKEN: where the single 0x02 stands
};
// Un-stuffs the head of text until length bytes are out (npos: all of text). The bytes before
// position from are taken as they stand. A strict walk stops at a 0x02 that is not doubled: as
// INCOMPLETE when it is the last byte held (its partner may still come), as BROKEN otherwise (a new
// frame begins there). A lenient walk takes such a byte as it stands. The walk is COMPLETE once
// length bytes are out, or, for npos, at the end of text; it is INCOMPLETE when text ends first.
UnstuffResult UnstuffHead(std::string_view text, std::size_t length, std::size_t from = 1,
                          bool strict = true);

// The eight configuration blocks in block order (the order of CTalvik_Send::BlockEntry): the block
// number the read and write requests carry, the block ID inside the block, and the block's name.
struct ConfigBlockInfo {
    std::uint8_t byNumber;
    std::uint8_t byId;
    const char* szName;
};
inline constexpr std::array<ConfigBlockInfo, 8> ConfigBlockTable{{{0x00, 0x10, "Stator Header"},
                                                                  {0x01, 0x12, "Stator Hardware"},
                                                                  {0x02, 0x13, "Stator Operation"},
                                                                  {0x03, 0x14, "Stator SoftwareConfig"},
                                                                  {0x80, 0x40, "Rotor  Header"},
                                                                  {0x81, 0x41, "Rotor  FactoryCalib"},
                                                                  {0x82, 0x42, "Rotor  UserCalib"},
                                                                  {0x83, 0x43, "Rotor  Operation"}}};

class CTalvik_Send {
public:
    // Block entries in m_aBlock, in block order.
    enum BlockEntry {
        BLOCK_ST_HEADER = 0,
        BLOCK_ST_HARDWARE = 1,
        BLOCK_ST_OPERATION = 2,
        BLOCK_ST_SOFTWARECONFIG = 3,
        BLOCK_RT_HEADER = 4,
        BLOCK_RT_FACTORYCALIB = 5,
        BLOCK_RT_USERCALIB = 6,
        BLOCK_RT_OPERATION = 7
    };
    static constexpr int BLOCK_COUNT = 8;
    static constexpr std::uint8_t BlockNumberOf(BlockEntry entry) { return ConfigBlockTable[entry].byNumber; }
    // Block 4 can be read, and carries an ID, but holds nothing the program keeps.
    static constexpr std::uint8_t EMPTY_BLOCK_NUMBER = 0x04;
    static constexpr std::uint8_t EMPTY_BLOCK_ID = 0x15;

    // Command bytes.
    static constexpr std::uint8_t STX = 0x02;
    static constexpr std::uint8_t CMD_SINGLE_SHOT = 'A';
    static constexpr std::uint8_t CMD_STATUS_LONG = 'B';
    static constexpr std::uint8_t CMD_READ_CONFIG = 'D';
    static constexpr std::uint8_t CMD_CONTROL = 'E';
    static constexpr std::uint8_t CMD_WRITE_CONFIG = 'F';
    static constexpr std::uint8_t CMD_RESTART = 'K';
    static constexpr std::uint8_t CMD_STREAM = 'Z';
    static constexpr std::uint8_t CMD_HELLO = '@';
    static constexpr std::uint8_t CMD_ACK = 0x06;
    static constexpr std::uint8_t CMD_NACK = 0x15;

    // Unstuffed answer lengths.
    static constexpr int LEN_SINGLE_SHOT = 16;
    static constexpr int LEN_STATUS_LONG = 21;
    static constexpr int LEN_BLOCK_FRAME = 40;
    static constexpr int LEN_ACK = 7;
    static constexpr int LEN_NACK = 8;
    static constexpr int LEN_HELLO = 8;

    // Results of CheckAnswer and DecodeStatusLong (sums of these).
    static constexpr int CHECK_BYTE1_WRONG = 4;
    static constexpr int CHECK_BYTE2_WRONG = 8;
    static constexpr int ANSWER_LENGTH_WRONG =
        16;  // longer than 41 bytes, or shorter than its length byte says
    static constexpr int ANSWER_NOT_EXPECTED = 32;  // start, command or length byte is not the expected one

    // Block validation results (sums of these, or BLOCK_EMPTY alone).
    static constexpr int BLOCK_ID_NOT_SET = 1;
    static constexpr int BLOCK_ID_UNKNOWN = 2;
    static constexpr int BLOCK_SUM_WRONG = 4;
    static constexpr int BLOCK_WEIGHTED_SUM_WRONG = 8;
    static constexpr int BLOCK_NOT_THIS_BLOCK = 16;  // decoders only: not a 40-byte frame of their block
    static constexpr int BLOCK_EMPTY = 0xFF;

    CTalvik_Send();

    // --- Address -----------------------------------------------------------------------------
    // Address byte 0 is the sensor's bus address, byte 1 is 0xFF. Also keeps the check bytes of the
    // acknowledgement the sensor will send (its address bytes swapped). Returns 0.
    int SetAddress(std::uint8_t address0, std::uint8_t address1);

    // --- Request builders: append the stuffed frame to *out (nothing is built when out is null) ---
    void SingleShot(std::string* out);
    void ReadStatusLong(std::string* out);
    void RestartSensor(std::string* out);
    void ReadConfig(std::string* out, std::uint8_t blockNumber);
    void SetControlOn(std::string* out);
    void SetControlOff(std::string* out);
    void StartStreamBoth(std::string* out);
    void StartStreamA(std::string* out);
    void StartStreamB(std::string* out);
    // An index outside 0 to 12 leaves the rate code unchanged.
    void SetRateCode(int rateIndex);
    void BuildAck(std::string* out, bool swapAndKeep);
    // Builds the stuffed negative acknowledgement into buffer and returns its length; a buffer of
    // fewer than 11 bytes is left untouched and 0 is returned.
    int BuildNack(std::span<std::uint8_t> buffer);

    std::uint8_t GetLastCommand() const { return m_byLastCommand; }
    void SetLastCommand(std::uint8_t command) { m_byLastCommand = command; }
    std::uint8_t GetBlockNumber() const { return m_byBlockNumber; }
    int GetExpectedLength() const { return m_nExpectedLength; }
    void SetExpectedLength(int length) { m_nExpectedLength = length; }
    std::uint8_t GetAddress0() const { return m_abyAddress[0]; }
    std::uint8_t GetAddress1() const { return m_abyAddress[1]; }
    std::uint8_t GetAckCheck0() const { return m_abyAckCheck[0]; }
    std::uint8_t GetAckCheck1() const { return m_abyAckCheck[1]; }
    bool IsAddressSet() const { return m_bAddressSet; }
    std::uint8_t GetRateCode() const { return m_byRateCode; }
    const TalSendBlockEntry& GetBlockEntry(BlockEntry entry) const { return m_aBlock[entry]; }

    // --- Check and stuffing ------------------------------------------------------------------
    // The two check bytes over the given bytes (command byte to the last data byte of a frame).
    static std::array<std::uint8_t, 2> ComputeCheck(std::span<const std::uint8_t> bytes);
    // Appends frame byte 0, then every further byte, each 0x02 twice.
    static void StuffFrame(std::string* out, std::string_view frame);
    // The same rule in place; nullopt (buffer untouched) when the stuffed frame would not fit.
    static std::optional<std::size_t> StuffRaw(std::span<std::uint8_t> buffer, std::size_t length);
    // 0 when the check bytes of an unstuffed answer are right, else a sum of CHECK_BYTE1_WRONG,
    // CHECK_BYTE2_WRONG, or ANSWER_LENGTH_WRONG alone.
    static int CheckAnswer(std::string_view answer);

    // --- Byte order and bits -----------------------------------------------------------------
    static int BytesToInt16(std::uint8_t high, std::uint8_t low);
    static unsigned BytesToUInt16(std::uint8_t high, std::uint8_t low);
    // False, writing nothing, when |value| exceeds 32767 (-32768 included).
    static bool Int16ToBytes(int value, std::uint8_t* high, std::uint8_t* low);
    // Above 65535 writes 0x80, 0x00 and returns false.
    static bool UInt16ToBytes(unsigned value, std::uint8_t* high, std::uint8_t* low);
    // The low 32 bits, most significant to b0.
    static void UInt32ToBytes(std::uint64_t value, std::uint8_t* b0, std::uint8_t* b1, std::uint8_t* b2,
                              std::uint8_t* b3);
    // Copies bit sourceBit of *source into bit targetBit of *target; false for a bit outside 0 to 7.
    bool CopyBit(std::uint8_t* target, int targetBit, const std::uint8_t* source, int sourceBit) const;

    // --- Configuration block envelope ----------------------------------------------------------
    static std::uint8_t BlockIdOf(std::uint8_t blockNumber);  // 0xFF for an unknown number
    static int BlockEntryOf(std::uint8_t blockNumber);        // -1 for a number without an entry
    // A copy of answer with blanks appended up to 40 characters.
    static std::string PadAnswer(std::string_view answer);
    // Validates the block in a 40-byte frame (a shorter one is read as blank-padded).
    static int ValidateBlock(std::string_view answer, std::string* message = nullptr);
    // s1 and s2 over the 28 bytes of block ID and content, each high byte first.
    static std::array<std::uint8_t, 4> ComputeBlockCheck(std::span<const std::uint8_t, 28> idAndContent);
    // Turns a stored 40-byte 'D' answer into the head of an 'F' write frame for blockNumber, and
    // sets the expectation to the acknowledgement that answers a write.
    void PrepareWriteFrame(std::string* frame, std::uint8_t blockNumber);
    // Fresh block sums (spoiled on request) and frame check; returns the stuffed write frame.
    static std::string BuildWriteFrame(std::string_view frame, bool spoil);

    // --- Long-status answer ------------------------------------------------------------------
    // Decodes an unstuffed answer into the status fields of record. An answer that ends before
    // byte 18 (the watchdog time) still decodes, with watchdog time 0; its frame check is judged
    // once it holds its 21 bytes (a longer text: its first 21). A text under 18 bytes, one with
    // wrong check bytes or not a long-status answer leaves record as it was and returns false;
    // *result (when given) receives 0 or the reason (CheckAnswer's codes, ANSWER_NOT_EXPECTED).
    bool DecodeStatusLong(std::string_view answer, SENSORRECORD& record, int* result = nullptr) const;

    // --- Block decoders ----------------------------------------------------------------------
    // Each records the answer and its result in the block's entry and returns the result: 0 when
    // the answer is a valid 40-byte frame of that block, else the validation bits (with
    // BLOCK_NOT_THIS_BLOCK for a frame of another length or block) or BLOCK_EMPTY. The answer is
    // decoded into out whatever the result, a short one padded with blanks: the caller's read-result
    // word tells whether the values can be relied on (a user calibration switched off is a block
    // with spoiled sums whose values are still shown). Only a channel's software-scaling flag needs
    // a valid block. Fields that the read chain derives (and every nReadResult) are not touched.
    int TalSend_ReadBlockGetContentStatorHeader(std::string_view answer, StatorHeaderContent& out,
                                                std::string* message = nullptr);
    int TalSend_ReadBlockGetContentStatorHardware(std::string_view answer, StatorHardwareContent& out,
                                                  std::string* dateText = nullptr,
                                                  std::string* message = nullptr);
    int TalSend_ReadBlockGetContentStatorOperation(std::string_view answer, StatorOperationContent& out,
                                                   std::string* dateText = nullptr,
                                                   std::string* message = nullptr);
    int TalSend_ReadBlockGetContentStatorSoftwareConfiguration(std::string_view answer,
                                                               StatorSoftwareConfigContent& out,
                                                               std::string* message = nullptr);
    int TalSend_ReadBlockGetContentRotorHeader(std::string_view answer, RotorHeaderContent& out,
                                               std::string* message = nullptr);
    int TalSend_ReadBlockGetContentRotorCalibFactory(std::string_view answer, RotorCalibContent& out,
                                                     std::string* dateText = nullptr,
                                                     std::string* message = nullptr,
                                                     unsigned* dateSeconds = nullptr);
    int TalSend_ReadBlockGetContentRotorCalibUser(std::string_view answer, RotorCalibContent& out,
                                                  std::string* dateText = nullptr,
                                                  std::string* message = nullptr,
                                                  unsigned* dateSeconds = nullptr);
    int TalSend_ReadBlockGetContentRotorOperation(std::string_view answer, RotorOperationContent& out,
                                                  std::string* dateText = nullptr,
                                                  std::string* message = nullptr);

    // --- Block encoders ----------------------------------------------------------------------
    // Each edits the given fields of frame (padded to 40 bytes first) and keeps the result as the
    // block's write trace. A value the field cannot hold refuses the whole write: false, and frame,
    // trace and the caller's texts stay as they were. The block check is BuildWriteFrame's job.
    bool TalSend_WriteBlockSetContentStatorOperation(std::string& frame, const StatorOperationWrite& in);
    bool TalSend_WriteBlockSetContentStatorSoftwareConfiguration(std::string& frame,
                                                                 const StatorSoftwareConfigWrite& in);
    bool TalSend_WriteBlockSetContentRotorCalibUser(std::string& frame, const RotorCalibWrite& in);
    // userBlock only chooses the entry that records the frame.
    bool TalSend_WriteBlockSetContentRotorCalibFactory(std::string& frame, const RotorCalibWrite& in,
                                                       bool userBlock);
    bool TalSend_WriteBlockSetContentRotorOperation(std::string& frame, const RotorOperationWrite& in);

    // --- Texts ---------------------------------------------------------------------------------
    // Range value text with its unit for the quantity letter; the optional outputs get the number
    // alone, the unit alone and the factor from the input unit to the chosen one.
    static std::string FormatValueWithUnit(std::string_view valueText, char letter, int languageOffset,
                                           std::string* numberText = nullptr, std::string* unitText = nullptr,
                                           double* factor = nullptr);
    static std::string FormatBridgeSignal(std::string_view valueText, int languageOffset,
                                          std::string* numberText = nullptr, std::string* unitText = nullptr,
                                          double* factor = nullptr);
    static std::string FormatVoltage(std::string_view valueText, int languageOffset,
                                     std::string* numberText = nullptr, std::string* unitText = nullptr,
                                     double* factor = nullptr);
    static std::string FormatCurrent(std::string_view valueText, int languageOffset,
                                     std::string* numberText = nullptr, std::string* unitText = nullptr,
                                     double* factor = nullptr);
    static std::string FormatTorque(std::string_view valueText, int languageOffset,
                                    std::string* numberText = nullptr, std::string* unitText = nullptr,
                                    double* factor = nullptr);
    static std::string FormatForce(std::string_view valueText, int languageOffset,
                                   std::string* numberText = nullptr, std::string* unitText = nullptr,
                                   double* factor = nullptr);
    static std::string FormatMass(std::string_view valueText, int languageOffset,
                                  std::string* numberText = nullptr, std::string* unitText = nullptr,
                                  double* factor = nullptr);
    static std::string FormatDigits(std::string_view valueText, int languageOffset,
                                    std::string* numberText = nullptr, std::string* unitText = nullptr,
                                    double* factor = nullptr);
    // ',' -> '.' for English (1000), '.' -> ',' for every other offset.
    static std::string LocalizeNumberText(int languageOffset, std::string_view number);
    static int QuantityIndex(std::uint8_t letter);
    static std::string AccuracyClassText(std::uint8_t code, int* index = nullptr, double* value = nullptr);
    static std::string PulsesPerRevolutionText(std::uint8_t code, int* index = nullptr,
                                               int* pulses = nullptr);
    // The sensor's decimal code: the first hex digit places the decimal point of the other three.
    static std::string VersionText(unsigned version);
    static std::string StatorTypeName(int type, int revision, bool amxUsb, bool noDigitalInput,
                                      int languageOffset);
    static std::string StatorTypeNameGerman(int type, int revision, bool amxUsb, bool noDigitalInput);
    static std::string StatorTypeNameEnglish(int type, int revision, bool amxUsb, bool noDigitalInput);
    static unsigned LowPassIndexToHz(unsigned index);
    static unsigned LowPassHzToIndex(unsigned frequency);
    static char SixBitToChar(std::uint8_t code);
    static std::uint8_t CharToSixBit(char character);
    // The date stamp at bytes 7 to 10 of a block frame; every output is optional. An answer too
    // short to hold it gives the error text and no other output.
    static void BlockDateToText(std::string_view answer, std::int64_t* seconds, BlockCalendar* time,
                                std::string* text, unsigned* seconds32);

protected:
    std::array<TalSendBlockEntry, BLOCK_COUNT> m_aBlock;
    std::uint8_t m_byLastCommand = 0;
    std::uint8_t m_byBlockNumber = 0;
    std::int32_t m_nExpectedLength = 0;
    std::array<std::uint8_t, 2> m_abyAddress{0, 0};
    std::array<std::uint8_t, 2> m_abyAckCheck{0, 0};
    bool m_bAddressSet = false;
    std::uint8_t m_byRateCode = 25;
    std::uint32_t m_nStreamParameter = 0;
    std::array<std::uint8_t, 8> m_abyBitMask{};
    std::array<std::uint8_t, 8> m_abyBitMaskInv{};
    CFloat32 m_Float32;

private:
    void BuildRequest(std::string* out, std::uint8_t command, std::span<const std::uint8_t> data);
    void StartStream(std::string* out, std::uint8_t channel);
    int CheckBlockAnswer(std::string_view answer, int entry, std::string* message);
    int DecodeRotorCalib(std::string_view answer, int entry, RotorCalibContent& out, std::string* dateText,
                         std::string* message, unsigned* dateSeconds);
    void KeepWriteTrace(std::string& frame, std::string&& edited, int entry);
};
