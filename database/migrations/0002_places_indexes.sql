-- The search indexes. Loading drops them first and builds them again afterwards, which is many
-- times faster than keeping them up to date row by row; both steps live here so that the index
-- definitions are written once.
CREATE PROCEDURE places.drop_search_indexes()
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  DROP INDEX IF EXISTS places.place_names_prefix;
  DROP INDEX IF EXISTS places.place_names_trigrams;
  DROP INDEX IF EXISTS places.places_earth_pos;
END
$$;

CREATE PROCEDURE places.build_search_indexes()
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  -- Exact and prefix matches of folded names (LIKE 'text%'), ranked by population.
  CREATE INDEX IF NOT EXISTS place_names_prefix ON places.place_names (folded text_pattern_ops)
    INCLUDE (population, geoname_id, main);
  -- Fuzzy matches by trigram similarity, over the main names only: typos are looked for where
  -- nothing else matched, and the alternate names would make the index four times larger.
  CREATE INDEX IF NOT EXISTS place_names_trigrams ON places.place_names
    USING gin (folded extensions.gin_trgm_ops) WHERE main;
  -- Nearest places: k-nearest-neighbour order on the earth cube.
  CREATE INDEX IF NOT EXISTS places_earth_pos ON places.places USING gist (earth_pos);
END
$$;

CALL places.build_search_indexes();
