// Found while generating levels for the benchmarks: templates of one file that use the same
// ids inside must each keep references into their own tree.
#include <gtest/gtest.h>

#include "tests/support/fixture.hpp"
#include "tests/support/probes.hpp"

using namespace testing_support;

TEST(TemplateScope, EachTemplateResolvesItsOwnIds) {
    auto e = make_engine();
    std::string templates;
    for (int i = 0; i < 6; ++i) {
        if (i) templates += ',';
        const std::string n = std::to_string(i);
        templates.append("{\"name\":\"T").append(n);
        templates.append("\",\"components\":[{\"type\":\"LifecycleProbe\",\"tag\":\"t").append(n);
        templates.append("\",\"target\":\"m\"}],\"children\":[{\"id\":\"m\",\"name\":\"muzzle")
            .append(n);
        templates.append("\"}]}");
    }
    open_scene_text(*e, "{\"templates\":[" + templates + "],\"objects\":[]}");
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        platform::Object& o =
            e->spawn(*e->find_template(std::string("T").append(std::to_string(i))), {0, 0, 0});
        ASSERT_EQ(o.children().size(), 1u);
        EXPECT_EQ(o.get_component<LifecycleProbe>()->target, o.children()[0]);
    }
}
