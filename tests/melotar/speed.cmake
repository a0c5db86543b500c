# Playing times computed from the queued notes against the virtual clock.
melotar_add_test(test_cli_playing_time SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayingTimeTest.cpp LIBS melotar_melotar)
# The block-wise synthesis against the sample-by-sample reference.
melotar_add_test(test_cli_sample_stream SOURCES ${CMAKE_CURRENT_LIST_DIR}/SampleStreamTest.cpp LIBS melotar_melotar)
# Songs rendered on worker threads and written in order.
melotar_add_test(test_cli_render_pipeline LABEL threads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RenderPipelineTest.cpp LIBS melotar_melotar)
# Songs written by their workers straight to their places in the output.
melotar_add_test(test_cli_render_in_place LABEL threads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RenderInPlaceTest.cpp LIBS melotar_melotar)
