#pragma once

namespace kv::test {

/// One room of 4 m by 3 m on a floor of 2.7 m: four walls 2.5 m high, the third one curved, a
/// door in the first and a window in the second, a floor area with a ceiling, a raised surface, a
/// sofa and a lamp with a light, a text label and a saved camera. The two texts say the same in
/// the JSON project format and in the Kvml markup.
const char* smallHomeJson();
const char* smallHomeKvml();

}  // namespace kv::test
