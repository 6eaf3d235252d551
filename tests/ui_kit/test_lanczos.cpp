#include "ui_kit/lanczos.h"

#include <QImage>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace lapwire::ui;

// Compares the resampler with ImageMagick's `-filter Lanczos -resize WxH!` on committed reference
// images (tests/app/lanczos_ref/make_refs.sh holds the commands). ImageMagick approximates sinc
// with a polynomial and rounds its intermediate image to 16 bits, so a few levels of difference
// are expected; a wrong kernel, support, centre offset or alpha handling shows up as tens.
class TestLanczos final : public QObject {
    Q_OBJECT

private:
    static QString ref(const QString& name)
    {
        return qEnvironmentVariable("LAPWIRE_TEST_DATA") + QStringLiteral("/lanczos_ref/") + name;
    }

    // Colour only counts where the pixel is visible: the colour of a nearly transparent pixel is
    // a division of two tiny numbers and shows nothing.
    static int channel_difference(QRgb a, QRgb b)
    {
        int worst = std::abs(qAlpha(a) - qAlpha(b));
        if (std::max(qAlpha(a), qAlpha(b)) >= 16) {
            worst = std::max(
                {worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
        return worst;
    }

private slots:
    void matches_reference_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QSize>("size");
        QTest::newRow("shrink to a 16 px lock cell") << "lock_64.png"
                                                     << "lock_16.png" << QSize(16, 16);
        QTest::newRow("shrink, not square") << "lock_64.png"
                                            << "lock_20x24.png" << QSize(20, 24);
        QTest::newRow("wide header-like shrink") << "pattern_90x45.png"
                                                 << "pattern_80x40.png" << QSize(80, 40);
        QTest::newRow("enlarge a one-pixel checkerboard") << "checker_12.png"
                                                          << "checker_30.png" << QSize(30, 30);
    }

    void matches_reference()
    {
        QFETCH(QString, input);
        QFETCH(QString, reference);
        QFETCH(QSize, size);
        const QImage source(ref(input));
        const QImage expected = QImage(ref(reference)).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!source.isNull() && !expected.isNull(), "reference images missing");
        QCOMPARE(expected.size(), size);

        const QImage actual = lanczos_resize(source, size);
        QCOMPARE(actual.size(), size);
        QCOMPARE(actual.format(), QImage::Format_ARGB32);
        int worst = 0;
        long long total = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int d = channel_difference(actual.pixel(x, y), expected.pixel(x, y));
                worst = std::max(worst, d);
                total += d;
            }
        }
        const double mean = static_cast<double>(total) / (size.width() * size.height());
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("worst channel difference %1").arg(worst)));
        QVERIFY2(mean <= 0.1, qPrintable(QStringLiteral("mean difference %1").arg(mean)));
    }

    void same_size_keeps_pixels()
    {
        // Opaque, so every pixel's colour counts.
        const QImage source = QImage(ref(QStringLiteral("checker_12.png"))).convertToFormat(QImage::Format_ARGB32);
        const QImage same = lanczos_resize(source, source.size());
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                QCOMPARE(same.pixel(x, y), source.pixel(x, y));
            }
        }
    }

    void transparent_pixels_lend_no_colour()
    {
        // Opaque white next to transparent red: without alpha weighting the red would tint the
        // edge pixels pink.
        QImage source(8, 1, QImage::Format_ARGB32);
        for (int x = 0; x < 8; ++x) {
            source.setPixel(x, 0, x < 4 ? qRgba(255, 255, 255, 255) : qRgba(255, 0, 0, 0));
        }
        const QImage half = lanczos_resize(source, QSize(4, 1));
        for (int x = 0; x < 4; ++x) {
            const QRgb p = half.pixel(x, 0);
            if (qAlpha(p) > 0) {
                QCOMPARE(qGreen(p), 255);
                QCOMPARE(qBlue(p), 255);
            }
        }
    }

    void degenerate_input_gives_null_image()
    {
        QVERIFY(lanczos_resize(QImage(), QSize(10, 10)).isNull());
        QImage one(4, 4, QImage::Format_ARGB32);
        one.fill(Qt::red);
        QVERIFY(lanczos_resize(one, QSize(0, 10)).isNull());
        // A single pixel still scales: every tap at the edge is renormalised.
        const QImage dot = lanczos_resize(one.copy(0, 0, 1, 1), QSize(3, 3));
        QCOMPARE(dot.pixel(1, 1), qRgba(255, 0, 0, 255));
    }
};

QTEST_GUILESS_MAIN(TestLanczos)
#include "test_lanczos.moc"
