# The forecast's data: a parser per answer, the hourly series and their
# possible ranges, the model's grid, the place's sun and time zone. Pure:
# bytes in, values out.
target_sources(skyfold_core PRIVATE
    data/grid.cpp data/grid.h
    data/hourlyforecast.cpp data/hourlyforecast.h
    data/jsonanswer.cpp data/jsonanswer.h
    data/metnoanswer.cpp data/metnoanswer.h
    data/placetime.cpp data/placetime.h
    data/pointanswer.cpp data/pointanswer.h
    data/servicepage.cpp data/servicepage.h
)
