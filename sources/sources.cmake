# Where a forecast comes from: the retrievals of the service's picture, the
# point API and MET Norway, and the answers and drawings they keep.
target_sources(skyfold_core PRIVATE
    sources/drawnretrieval.cpp sources/drawnretrieval.h
    sources/metnocache.cpp sources/metnocache.h
    sources/metnoretrieval.cpp sources/metnoretrieval.h
    sources/pageretrieval.cpp sources/pageretrieval.h
    sources/pointmemory.cpp sources/pointmemory.h
    sources/pointretrieval.cpp sources/pointretrieval.h
    sources/retrievalcontext.cpp sources/retrievalcontext.h
)
