// The asset table's lookup: the four resolution rules, media types, and damaged entries.

#include "lib/assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compresses at quality 5 into a buffer sized by Brotli's worst-case bound plus slack; size is
// in/out, so the resize trims to the real output length.
std::vector<unsigned char> pack(const std::string& raw)
{
    size_t size = BrotliEncoderMaxCompressedSize(raw.size()) + 64;
    std::vector<unsigned char> out(size);
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                                      reinterpret_cast<const uint8_t*>(raw.data()), &size, out.data()));
    out.resize(size);
    return out;
}

// Owns the compressed blobs that the entries point into; reserving up front keeps the outer vector
// from reallocating while entries hold data pointers.
struct Table {
    std::vector<std::vector<unsigned char>> blobs;
    std::vector<rv::AssetEntry> entries;
    Table(std::initializer_list<std::pair<const char*, std::string>> files)
    {
        blobs.reserve(files.size());
        for (const auto& [path, body] : files) {
            blobs.push_back(pack(body));
            // Each entry records the request path, the compressed bytes and their compressed
            // length.
            entries.push_back({path, blobs.back().data(), blobs.back().size()});
        }
    }
};

struct Case {
    const char* request;
    const char* served;
    const char* mediaType;
};

class AssetResolution : public testing::TestWithParam<Case> {};

TEST_P(AssetResolution, FirstRuleThatHitsWins)
{
    // One file per rule: a direct hit, a path plus ".html", a folder with its index page, assets,
    // and the entry page as fallback.
    Table t{{"/index.html", "<html>entry</html>"},
            {"/about.html", "<html>about</html>"},
            {"/docs/index.html", "<html>docs</html>"},
            {"/assets/index-1.js", "console.log('x')"},
            {"/assets/index-1.css", "body{}"},
            {"/favicon.svg", "<svg/>"}};
    auto asset = rv::resolveAsset(t.entries, GetParam().request);
    ASSERT_TRUE(asset.has_value());
    EXPECT_EQ(asset->path, GetParam().served);
    EXPECT_EQ(asset->mediaType, GetParam().mediaType);
}

// Rules in order: the exact path, then the path plus ".html", then the path plus "/index.html"
// (with or without a trailing slash), otherwise the entry page, even for a missing asset or an
// empty request.
INSTANTIATE_TEST_SUITE_P(
    Rules, AssetResolution,
    testing::Values(Case{"/assets/index-1.js", "/assets/index-1.js", "text/javascript; charset=utf-8"},
                    Case{"/assets/index-1.css", "/assets/index-1.css", "text/css; charset=utf-8"},
                    Case{"/favicon.svg", "/favicon.svg", "image/svg+xml"},
                    Case{"/about", "/about.html", "text/html; charset=utf-8"},
                    Case{"/docs", "/docs/index.html", "text/html; charset=utf-8"},
                    Case{"/docs/", "/docs/index.html", "text/html; charset=utf-8"},
                    // A reload on a route path gets the entry page.
                    Case{"/finance", "/index.html", "text/html; charset=utf-8"},
                    Case{"/", "/index.html", "text/html; charset=utf-8"},
                    Case{"", "/index.html", "text/html; charset=utf-8"},
                    Case{"/assets/missing.js", "/index.html", "text/html; charset=utf-8"}));

TEST(Assets, BodiesAreDecompressedWhole)
{
    // A 300000-byte body with every seventh byte varied, checked byte for byte so a body returned
    // short or altered fails.
    std::string big(300000, 'x');
    for (size_t i = 0; i < big.size(); i += 7)
        big[i] = static_cast<char>('a' + i % 26);
    Table t{{"/index.html", big}};
    auto asset = rv::resolveAsset(t.entries, "/index.html");
    ASSERT_TRUE(asset.has_value());
    EXPECT_EQ(asset->body, big);
}

TEST(Assets, NothingWithoutAnEntryPageOrWithADamagedStream)
{
    Table noEntry{{"/favicon.svg", "<svg/>"}};
    EXPECT_FALSE(rv::resolveAsset(noEntry.entries, "/finance").has_value());

    Table damaged{{"/index.html", "<html>entry</html>"}};
    // Halving the stream and shrinking the entry's size to match leaves a truncated Brotli stream,
    // which must yield nothing instead of a partial body.
    damaged.blobs[0].resize(damaged.blobs[0].size() / 2);
    damaged.entries[0].size = damaged.blobs[0].size();
    EXPECT_FALSE(rv::resolveAsset(damaged.entries, "/index.html").has_value());
}

TEST(Assets, MediaTypeFollowsTheExtension)
{
    EXPECT_EQ(rv::mediaTypeFor("/a/b.html"), "text/html; charset=utf-8");
    EXPECT_EQ(rv::mediaTypeFor("/x.woff2"), "font/woff2");
    // A dot in a folder name is no extension: only the last component is looked at.
    EXPECT_EQ(rv::mediaTypeFor("/dir.v2/file"), "application/octet-stream");
    EXPECT_EQ(rv::mediaTypeFor("/noext"), "application/octet-stream");
}

} // namespace
