// The technical data of every audio format but MPEG, against ffprobe on files made by Debian's
// encoders, against the stated values (and mediainfo where it reads them) on headers built
// byte by byte, and on small headers that show the rules a real file seldom reaches.
#include "AudioFile.h"
#include "AudioFormats.h"
#include "PlexorTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <map>

namespace {

struct TOracleRow {
    QString File;
    QList<QByteArray> Values;
};

QList<TOracleRow> OracleRows(const QString& Name)
{
    QFile file(QStringLiteral(KORVEX_FORMAT_FIXTURES "/") + Name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << Name.toStdString();
    QList<TOracleRow> rows;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> cells = line.split('\t');
        if (cells.size() >= 5)
            rows.append({QString::fromUtf8(cells[0]), cells.mid(1)});
    }
    return rows;
}

std::unique_ptr<TAudioFile> ReadFixture(const QString& File)
{
    const QString path = QStringLiteral(KORVEX_FORMAT_FIXTURES "/") + File;
    std::unique_ptr<TAudioFile> audio = CreateAudioFile(FormatByExtension("." + QFileInfo(path).suffix()));
    EXPECT_TRUE(audio) << File.toStdString();
    if (audio)
        EXPECT_TRUE(ReadAudioFile(*audio, PackFileName(path))) << File.toStdString();
    return audio;
}

template <class T>
QByteArray LE(T Value)
{
    QByteArray out(sizeof(T), '\0');
    qToLittleEndian(Value, out.data());
    return out;
}

std::unique_ptr<TAudioFile> ReadBytes(TAudioFormat Format, const QByteArray& Bytes, bool Expected = true)
{
    static TTestFolder folder;
    std::unique_ptr<TAudioFile> audio = CreateAudioFile(Format);
    EXPECT_EQ(ReadAudioFile(*audio, folder.Write("f", Bytes)), Expected) << FormatName(Format).toStdString();
    return audio;
}

QByteArray WavHeader(uint16_t BlockAlign, uint32_t DataSize, uint32_t Following)
{
    return "RIFF" + LE<uint32_t>(36 + Following) + "WAVEfmt " + LE<uint32_t>(16) + LE<uint16_t>(1) + LE<uint16_t>(2)
        + LE<uint32_t>(44100) + LE<uint32_t>(176400) + LE(BlockAlign) + LE<uint16_t>(16) + "data" + LE(DataSize);
}

} // namespace

// How far each format's reading may stand from ffprobe's: the duration in seconds, and the
// bit rate in per cent of ffprobe's stream rate, of its file rate, or of mediainfo's stream rate.
// ffprobe estimates an ADTS stream's duration from the rate of its opening frames.
TEST(AudioFormatReaders, AgreeWithFfprobe)
{
    struct TTolerance {
        double Duration;
        double BitRatePercent;
        int RateColumn;   // 3 ffprobe's file rate, 4 its stream rate, 5 mediainfo's stream rate
    };
    const std::map<QString, TTolerance> tolerances = {
        {"wav", {0.001, 0.1, 4}}, {"ac3", {0.01, 0.1, 4}},  {"aac", {0.08, 2, 3}}, {"dts", {0.01, 0.1, 4}},
        {"tta", {0.001, 1, 3}},   {"wma", {0.05, 0.1, 4}},  {"m4a", {0.05, 1, 4}}, {"flac", {0.001, 1, 5}},
        {"ogg", {0.001, 1, 3}},   {"spx", {0.05, 5, 3}},    {"wv", {0.001, 1, 3}},
    };
    const QList<TOracleRow> rows = OracleRows("ffprobe.tsv");
    ASSERT_GE(rows.size(), 19);
    for (const TOracleRow& row : rows) {
        SCOPED_TRACE(row.File.toStdString());
        const TTolerance& tolerance = tolerances.at(QFileInfo(row.File).suffix());
        const std::unique_ptr<TAudioFile> audio = ReadFixture(row.File);
        ASSERT_TRUE(audio);
        EXPECT_NEAR(audio->Duration, row.Values[0].toDouble(), tolerance.Duration);
        EXPECT_EQ(audio->SampleRate, row.Values[1].toUInt());
        EXPECT_EQ(audio->Channels, row.Values[2].toUInt());
        const double rate = row.Values[tolerance.RateColumn].toDouble() / 1000;
        // Our rates are whole kbit/s, some of them rounded in steps of 8.
        EXPECT_NEAR(audio->BitRate, rate, std::max(rate * tolerance.BitRatePercent / 100, 4.0));
    }
}

TEST(AudioFormatReaders, ByteBuiltHeaders)
{
    const QList<TOracleRow> rows = OracleRows("built.tsv");
    ASSERT_GE(rows.size(), 9);
    for (const TOracleRow& row : rows) {
        SCOPED_TRACE(row.File.toStdString());
        const std::unique_ptr<TAudioFile> audio = ReadFixture(row.File);
        ASSERT_TRUE(audio);
        EXPECT_NEAR(audio->Duration, row.Values[0].toDouble(), 1e-9);
        EXPECT_EQ(audio->SampleRate, row.Values[1].toUInt());
        EXPECT_EQ(audio->Channels, row.Values[2].toUInt());
        EXPECT_EQ(audio->BitRate, row.Values[3].toUInt());
        EXPECT_EQ(audio->BitsPerSample, row.Values[4].toUInt());
    }
    const QList<TOracleRow> known = OracleRows("mediainfo.tsv");
    ASSERT_GE(known.size(), 4);
    for (const TOracleRow& row : known) {
        SCOPED_TRACE(row.File.toStdString() + " by mediainfo");
        const std::unique_ptr<TAudioFile> audio = ReadFixture(row.File);
        ASSERT_TRUE(audio);
        EXPECT_NEAR(audio->Duration * 1000, row.Values[0].toDouble(), 5);
        EXPECT_EQ(audio->SampleRate, row.Values[1].toUInt());
        EXPECT_EQ(audio->Channels, row.Values[2].toUInt());
        EXPECT_NEAR(audio->BitRate, row.Values[3].toDouble() / 1000, 1);
    }
}

TEST(AudioFormatReaders, MusepackVersion8IsNotMisread)
{
    const QString path = QStringLiteral(KORVEX_FORMAT_FIXTURES "/sv8.mpc");
    ASSERT_TRUE(QFile::exists(path));
    std::unique_ptr<TAudioFile> audio = CreateAudioFile(afMPEGplus);
    EXPECT_FALSE(ReadAudioFile(*audio, PackFileName(path)));
    EXPECT_EQ(audio->Duration, -1.0);
}

TEST(AudioFormatReaders, RulesOfSmallHeaders)
{
    // AC3: 1,000,007 bytes at 192 kbit/s, 48 kHz (frame-size code 20), stereo.
    const QByteArray ac3 = QByteArray("\x0B\x77\0\0\x14\x40\x40", 7);
    auto audio = ReadBytes(afAC3, ac3 + FillerBytes(1000000));
    EXPECT_NEAR(audio->Duration, 1000000 * 8 / 192000.0, 1e-9);
    EXPECT_EQ(audio->BitRate, 192u);
    EXPECT_EQ(audio->Channels, 2);
    // sample-rate code 3 and frame-size code 38 stand outside the tables
    ReadBytes(afAC3, QByteArray("\x0B\x77\0\0\xC0\x40\x40", 7) + FillerBytes(100), false);
    ReadBytes(afAC3, QByteArray("\x0B\x77\0\0\x26\x40\x40", 7) + FillerBytes(100), false);

    // WAV: 1,764,000 data bytes with block align 4 are 441,000 samples, 10 seconds; a zero
    // block align cannot be measured; a header without data is measured by its byte rate.
    audio = ReadBytes(afWav, WavHeader(4, 1764000, 1764000) + FillerBytes(1764000));
    EXPECT_EQ(audio->SampleCount, 441000);
    EXPECT_DOUBLE_EQ(audio->Duration, 10.0);
    ReadBytes(afWav, WavHeader(0, 1000, 1000) + FillerBytes(1000), false);
    audio = ReadBytes(afWav, WavHeader(4, 0, 176400) + FillerBytes(176400));
    EXPECT_DOUBLE_EQ(audio->Duration, 1.0);

    // Musepack 7 whose computed rate is above 480 kbit/s keeps the duration unknown.
    const QByteArray sv7 = "MP+\x07" + LE<uint32_t>(10) + LE<uint16_t>(0) + QByteArray("\0\x1F", 2) + QByteArray(20, '\0');
    audio = ReadBytes(afMPEGplus, sv7 + FillerBytes(200000));
    EXPECT_GT(audio->BitRate, 480u);
    EXPECT_EQ(audio->Duration, -1.0);
    EXPECT_EQ(ChannelModeTextOf(*audio), "Stereo");

    // DTS: a RATE of 29 has no bit rate; an AMODE of 16 has no channel table entry.
    const QByteArray dts = QByteArray("\x7F\xFE\x80\x01\xFC\x3C\x7F\xF0\xA2\xC0\x01\x38\0\x03\xEF", 15);
    audio = ReadBytes(afDTS, dts + FillerBytes(10000));
    EXPECT_EQ(audio->BitsPerSample, 16);
    EXPECT_EQ(audio->BitRate, 1411u);
    QByteArray badRate = dts;
    badRate[8] = char((badRate[8] & 0xFC) | 3);
    badRate[9] = char((badRate[9] & 0x1F) | 0xA0);   // RATE 3 x 8 + 5 = 29
    ReadBytes(afDTS, badRate + FillerBytes(100), false);
    QByteArray badMode = dts;
    badMode[7] = char((badMode[7] & 0xF0) | 4);   // AMODE 16
    badMode[8] = char(badMode[8] & 0x3F);
    ReadBytes(afDTS, badMode + FillerBytes(100), false);

    // OptimFROG with an unknown sample type still reads, with the values unknown.
    const QByteArray ofr = "OFR " + LE<uint32_t>(15) + LE<uint32_t>(1000) + LE<uint16_t>(0) + QByteArray("\x0B\x01", 2)
        + LE<int32_t>(44100) + LE<uint16_t>(0) + QByteArray(1, '\0');
    audio = ReadBytes(afOptimFrog, ofr + FillerBytes(1000));
    EXPECT_EQ(audio->SampleRate, 0u);
    EXPECT_EQ(audio->Duration, -1.0);

    // TTA with a zero sample rate cannot be measured.
    const QByteArray tta = "TTA1" + LE<uint16_t>(1) + LE<uint16_t>(2) + LE<uint16_t>(16) + LE<uint32_t>(0)
        + LE<uint32_t>(1000) + LE<uint32_t>(0);
    ReadBytes(afTTA, tta + FillerBytes(1000), false);
}

// Every fixture cut short inside its header is not recognised or keeps its duration unknown;
// a file without a signature is not recognised (TwinVQ alone reads any file, keeping the reset
// values).
TEST(AudioFormatReaders, ShortAndForeignFiles)
{
    const QDir dir(QStringLiteral(KORVEX_FORMAT_FIXTURES));
    int checked = 0;
    for (const QFileInfo& info : dir.entryInfoList({"*.*"}, QDir::Files)) {
        const TAudioFormat format = FormatByExtension("." + info.suffix());
        if (format == afUnknown)
            continue;
        SCOPED_TRACE(info.fileName().toStdString());
        QFile file(info.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        static TTestFolder folder;
        std::unique_ptr<TAudioFile> audio = CreateAudioFile(format);
        if (ReadAudioFile(*audio, folder.Write("cut", file.read(6))))
            EXPECT_EQ(audio->Duration, -1.0);
        ReadBytes(format, FillerBytes(5000), format == afTwinVQ);
        ++checked;
    }
    EXPECT_GE(checked, 25);
}
