// Album cover thumbnails from real-size covers (JPEGs of 50 to 300 kB and PNGs, made here at
// start): the cover cache's loader (scaled libjpeg-turbo decode, JPEG thumbnail of quality
// 90, hand-over to the main thread) against a plain QImage load and smooth scale on one
// thread, and the bare libjpeg-turbo scaled decode as the floor. Drawing a cached cover
// decodes its thumbnail each time; that is measured too.

#include "views/document/KXCoverCashe.h"
#include "views/document/KXJpegCodec.h"

#include "catalogue/KXDataBase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <random>
#include <thread>

namespace {

constexpr int JpegCovers = 900;
constexpr int PngCovers = 100;
const QSize Box(128, 128);

// A photograph-like cover: soft gradients, shapes and grain, so the JPEG lands at a real size.
QImage MakeCover(int index, int side)
{
    std::mt19937 random(uint32_t(index) * 7919u + 1);
    QImage image(side, side, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, side, side);
    gradient.setColorAt(0, QColor::fromHsv(int(random() % 360), 160, 200));
    gradient.setColorAt(1, QColor::fromHsv(int(random() % 360), 200, 60));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int s = 0; s < 40; ++s) {
        painter.setBrush(QColor::fromHsv(int(random() % 360), 180, int(random() % 256), 120));
        painter.setPen(Qt::NoPen);
        const int size = int(random() % uint32_t(side / 3)) + 10;
        painter.drawEllipse(int(random() % uint32_t(side)), int(random() % uint32_t(side)), size, size);
    }
    painter.end();
    std::uniform_int_distribution<int> grain(-14, 14);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const int g = grain(random);
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + g, 0, 255), std::clamp(qGreen(p) + g, 0, 255), std::clamp(qBlue(p) + g, 0, 255));
        }
    }
    return image;
}

struct TCoverSet
{
    QTemporaryDir Dir;
    QStringList Files;
    qint64 JpegBytes = 0;

    TCoverSet()
    {
        Files.resize(JpegCovers + PngCovers);
        std::vector<std::thread> makers;
        std::atomic<qint64> bytes{0};
        const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned t = 0; t < threads; ++t)
            makers.emplace_back([&, t] {
                for (int i = int(t); i < JpegCovers + PngCovers; i += int(threads)) {
                    const bool png = i >= JpegCovers;
                    const int side = png ? 400 + (i % 5) * 50 : 500 + (i % 6) * 100;
                    const QImage cover = MakeCover(i, side);
                    const QString name = Dir.filePath(QStringLiteral("cover%1.%2").arg(i).arg(png ? "png" : "jpg"));
                    QFile file(name);
                    file.open(QIODevice::WriteOnly);
                    if (png) {
                        cover.save(&file, "PNG");
                    } else {
                        const QByteArray jpeg = EncodeJpeg(cover, 80 + (i % 4) * 4);
                        bytes += jpeg.size();
                        file.write(jpeg);
                    }
                    Files[i] = name;
                }
            });
        for (std::thread& maker : makers)
            maker.join();
        JpegBytes = bytes;
    }
};

TCoverSet& Covers()
{
    static TCoverSet set;
    return set;
}

QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// What a format plug-in does for the cache: the file's picture fitted into the box.
bool ScaledCover(const QString& fileName, QImage& picture, uint32_t width, uint32_t height)
{
    const QSize box{int(width), int(height)};
    if (fileName.endsWith(QStringLiteral(".jpg"))) {
        picture = DecodeJpeg(ReadFile(fileName), box);
    } else {
        QImage full(fileName);
        picture = full.isNull() ? QImage() : full.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return !picture.isNull();
}

void BM_CoverCacheThumbnails(benchmark::State& state)
{
    const QStringList& files = Covers().Files;
    TKXDataBase db;
    int owner = 0;
    int64_t made = 0;
    for (auto _ : state) {
        TKXCoverCashe cache(db, &owner, ScaledCover);
        int next = 0;
        // Keep the loader busy without letting the 16-request queue drop anything; every
        // thumbnail comes back as a posted store step, so waiting for events never stalls.
        while (cache.Count() < files.size()) {
            while (next < files.size() && next - cache.Count() < 12) {
                cache.Loader().AddToLoadQue(files[next], uint32_t(next));
                ++next;
            }
            // The loader runs at idle priority, which yields to every other process: on a
            // shared machine that measures the others. Compared here at normal priority.
            cache.Loader().setPriority(QThread::NormalPriority);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        made += cache.Count();
    }
    state.counters["thumbnails/s"] = benchmark::Counter(double(made), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CoverCacheThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_QImageLoadAndScale(benchmark::State& state)
{
    const QStringList& files = Covers().Files;
    int64_t made = 0;
    for (auto _ : state) {
        for (const QString& file : files) {
            const QImage full(file);
            benchmark::DoNotOptimize(full.scaled(Box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            ++made;
        }
    }
    state.counters["thumbnails/s"] = benchmark::Counter(double(made), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QImageLoadAndScale)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_PlainLibjpegScaledDecode(benchmark::State& state)
{
    const QStringList& files = Covers().Files;
    int64_t made = 0;
    for (auto _ : state) {
        for (int i = 0; i < JpegCovers; ++i) {
            benchmark::DoNotOptimize(DecodeJpeg(ReadFile(files[i]), Box));
            ++made;
        }
    }
    state.counters["thumbnails/s"] = benchmark::Counter(double(made), benchmark::Counter::kIsRate);
    state.counters["avg cover kB"] = double(Covers().JpegBytes) / JpegCovers / 1024.0;
}
BENCHMARK(BM_PlainLibjpegScaledDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_CoverCacheDraw(benchmark::State& state)
{
    TKXDataBase db;
    int owner = 0;
    TKXCoverCashe cache(db, &owner, ScaledCover);
    for (int i = 0; i < 16; ++i)
        cache.Loader().AddToLoadQue(Covers().Files[i], uint32_t(i));
    while (cache.Count() < 16)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QImage canvas(140, 140, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    uint32_t album = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.DrawPicture(album, painter, canvas.rect()));
        album = (album + 1) % 16;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CoverCacheDraw);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Covers();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
